// The ZLib Tool window: decompresses the compressed-wrapper files dropped on its left list,
// one after the other, writing each one's bare content beside it (the path followed by
// "_000"). Files that cannot be decompressed are listed on the right. Modeless, without owner.
#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QTimer;

namespace vantrel {

class frmZLibTool : public QWidget {
    Q_OBJECT
public:
    explicit frmZLibTool(QWidget* parent = nullptr);

    QLabel *lblZLibFile, *lblErrorFile;
    QListWidget *lstZLibFile, *lstErrorFile;

    // Set when the window closes: the queue stops and what is left of it is dropped.
    bool bStopQueue = false;

    // Appends paths to the queue as a drop does and starts working through it.
    void AddFiles(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ProcessNext();

    QTimer* m_queueTimer;
};

}  // namespace vantrel
