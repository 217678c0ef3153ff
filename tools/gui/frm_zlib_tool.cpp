#include "tools/gui/frm_zlib_tool.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "media/compressed_wrapper.h"
#include "uikit/twips.h"

namespace vantrel {

namespace {

// Lists a path; its tool tip shows it whole where the list cuts it.
void AddPath(QListWidget* list, const QString& path) {
    auto* item = new QListWidgetItem(path, list);
    item->setToolTip(path);
}

// The local files a drag carries, in the order it delivers them.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList paths;
    if (mime == nullptr) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

// The action a drop of files is done with: a copy, or a link when the source offers no copy.
// Never a move, since a file manager that hears its files were moved deletes the originals.
Qt::DropAction SafeAction(Qt::DropActions offered) {
    if (offered & Qt::CopyAction) return Qt::CopyAction;
    if (offered & Qt::LinkAction) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Accepts the drag event when it carries local files and can be taken without a move.
template <typename Event>
bool AcceptFiles(Event* event) {
    const Qt::DropAction action = SafeAction(event->possibleActions());
    if (action == Qt::IgnoreAction || LocalFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

// A list box that takes files dropped from the desktop's file manager.
class FileDropList final : public QListWidget {
public:
    explicit FileDropList(QWidget* parent) : QListWidget(parent) {
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DropOnly);
        setSelectionMode(QAbstractItemView::NoSelection);
    }
    std::function<void(const QStringList&)> onFilesDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { AcceptFiles(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { AcceptFiles(event); }
    void dropEvent(QDropEvent* event) override {
        if (AcceptFiles(event) && onFilesDropped) onFilesDropped(LocalFiles(event->mimeData()));
    }
};

}  // namespace

frmZLibTool::frmZLibTool(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmZLibTool"));
    setWindowTitle(QStringLiteral("ZLib Tool"));
    resize(Px(4560), Px(3675));

    lblZLibFile = new QLabel(QStringLiteral("Files to be extracted:"), this);
    lblZLibFile->setObjectName(QStringLiteral("lblZLibFile"));
    auto* queue = new FileDropList(this);
    lstZLibFile = queue;
    lstZLibFile->setObjectName(QStringLiteral("lstZLibFile"));
    lblErrorFile = new QLabel(QStringLiteral("Files can't be extracted:"), this);
    lblErrorFile->setObjectName(QStringLiteral("lblErrorFile"));
    lstErrorFile = new QListWidget(this);
    lstErrorFile->setObjectName(QStringLiteral("lstErrorFile"));
    // Long paths are cut at the front, so the file names stay in sight.
    for (QListWidget* list : {lstZLibFile, lstErrorFile}) {
        list->setTextElideMode(Qt::ElideLeft);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setUniformItemSizes(true);
    }

    // One file per turn of the event loop, so drops and the close box work between two files.
    m_queueTimer = new QTimer(this);
    m_queueTimer->setSingleShot(true);
    m_queueTimer->setInterval(0);
    connect(m_queueTimer, &QTimer::timeout, this, &frmZLibTool::ProcessNext);
    queue->onFilesDropped = [this](const QStringList& paths) { AddFiles(paths); };
}

void frmZLibTool::AddFiles(const QStringList& paths) {
    if (bStopQueue) return;
    for (const QString& path : paths) AddPath(lstZLibFile, path);
    if (!m_queueTimer->isActive()) m_queueTimer->start();
}

void frmZLibTool::ProcessNext() {
    if (bStopQueue || lstZLibFile->count() == 0) return;
    const QString path = lstZLibFile->item(0)->text();
    const std::string input = path.toStdString();
    if (InflateWrapperToFile(input, input + "_000") <= 0) AddPath(lstErrorFile, path);
    delete lstZLibFile->takeItem(0);
    if (lstZLibFile->count() > 0) m_queueTimer->start();
}

void frmZLibTool::showEvent(QShowEvent* event) {
    // Every opening starts afresh.
    if (!event->spontaneous()) {
        bStopQueue = false;
        lstZLibFile->clear();
        lstErrorFile->clear();
    }
    QWidget::showEvent(event);
}

void frmZLibTool::closeEvent(QCloseEvent* event) {
    bStopQueue = true;
    m_queueTimer->stop();
    QWidget::closeEvent(event);
}

void frmZLibTool::resizeEvent(QResizeEvent* event) {
    // Two lists side by side, each with its caption above it.
    const int margin = Px(60), gap = Px(120), label = Px(255);
    const int half = (width() - 2 * margin - gap) / 2;
    const int top = margin + label + Px(15);
    const int listHeight = height() - top - margin;
    lblZLibFile->setGeometry(margin, margin, half, label);
    lstZLibFile->setGeometry(margin, top, half, listHeight);
    lblErrorFile->setGeometry(margin + half + gap, margin, half, label);
    lstErrorFile->setGeometry(margin + half + gap, top, half, listHeight);
    QWidget::resizeEvent(event);
}

}  // namespace vantrel
