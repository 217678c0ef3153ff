// One line of a patch window: a caption, the path typed or chosen, and buttons that choose a
// file (or, where a game folder may be meant, a folder) through the program's dialogs.
#pragma once
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vantrel {

class PathRow : public QWidget {
    Q_OBJECT
public:
    enum class Pick { OpenFile, SaveFile, OpenFileOrFolder };
    PathRow(const QString& caption, Pick pick, const QString& filter, QWidget* parent);
    QString Path() const;
    void SetPath(const QString& path);
    QLineEdit* txtPath;
    QPushButton* cmdFile;
    QPushButton* cmdFolder;  // only for OpenFileOrFolder
signals:
    void changed();

private:
    QString m_filter;
};

}  // namespace vantrel
