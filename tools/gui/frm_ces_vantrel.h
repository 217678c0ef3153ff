// The CES Tool window: encodes, for every CES file of a folder, the WAV file of the same name
// into a new CES file in the folder's "OK" subfolder. Modeless, without owner.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class frmCESVantrel : public QDialog {
    Q_OBJECT
public:
    explicit frmCESVantrel(QWidget* parent = nullptr);

    QLabel *lblDesc, *lblPath;
    QLineEdit* txtPath;
    QPushButton *cmdBrowseForFolder, *cmdImport;

    // Imports every CES/WAV pair of the folder in txtPath and reports the count.
    void Import();

private:
    void BrowseFolder();
    void PathChanged(const QString& text);

    bool m_bImporting = false;  // an import is running (events are handled between files)
};

}  // namespace vantrel
