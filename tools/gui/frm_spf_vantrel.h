// The SPF Tool window: puts, for every SPF file of a folder, the ADX file of the same name in
// place of the SPF's own sound. Modeless, without owner.
#pragma once

#include "tools/gui/folder_import_window.h"

namespace vantrel {

class frmSPFVantrel : public FolderImportWindow {
    Q_OBJECT
public:
    explicit frmSPFVantrel(QWidget* parent = nullptr);

protected:
    std::int32_t ImportFolder(const std::string& sFolder, const Progress& progress) override;
};

}  // namespace vantrel
