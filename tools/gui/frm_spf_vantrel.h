// The SPF Tool window: puts, for every SPF file of a folder, the ADX file of the same name in
// place of the SPF's own sound. Modeless, without owner.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class frmSPFVantrel : public QDialog {
    Q_OBJECT
public:
    explicit frmSPFVantrel(QWidget* parent = nullptr);

    QLabel *lblDesc, *lblPath;
    QLineEdit* txtPath;
    QPushButton *cmdBrowseForFolder, *cmdImport;

    // Imports every SPF/ADX pair of the folder in txtPath and reports the count.
    void Import();

private:
    void BrowseFolder();
    void PathChanged(const QString& text);

    bool m_bImporting = false;
};

}  // namespace vantrel
