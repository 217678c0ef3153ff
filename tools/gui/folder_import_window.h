// The shape the SPF and CES tools share: a description, a folder box that always ends in "/",
// a ".." button that picks the folder and an "&Import" button that imports every pair of files
// in it, with progress, and reports the count. Modeless, without owner.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class FolderImportWindow : public QDialog {
    Q_OBJECT
public:
    QLabel *lblDesc, *lblPath;
    QLineEdit* txtPath;
    QPushButton *cmdBrowseForFolder, *cmdImport;

    // Imports every pair of the folder in txtPath and reports the count.
    void Import();

protected:
    // Told the file about to be imported (index, count, name); false stops between files.
    using Progress = std::function<bool(int nIndex, int nCount, const std::string& sName)>;

    // The window of `heightTw` twips whose description is `descHeightTw` high, with the folder
    // row at `rowTopTw` (twips).
    FolderImportWindow(const QString& objectName, const QString& title, const QString& description,
                       int heightTw, int descHeightTw, int rowTopTw, QWidget* parent);

    // Imports the folder; the number of files imported.
    virtual std::int32_t ImportFolder(const std::string& sFolder, const Progress& progress) = 0;

private:
    void BrowseFolder();
    void PathChanged(const QString& text);

    bool m_bImporting = false;  // an import is running (events are handled between files)
};

}  // namespace vantrel
