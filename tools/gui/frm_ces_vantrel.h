// The CES Tool window: encodes, for every CES file of a folder, the WAV file of the same name
// into a new CES file in the folder's "OK" subfolder. Modeless, without owner.
#pragma once

#include "tools/gui/folder_import_window.h"

namespace vantrel {

class frmCESVantrel : public FolderImportWindow {
    Q_OBJECT
public:
    explicit frmCESVantrel(QWidget* parent = nullptr);

protected:
    std::int32_t ImportFolder(const std::string& sFolder, const Progress& progress) override;
};

}  // namespace vantrel
