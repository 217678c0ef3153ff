/*
 * Builds the looks of the converter's windows from two sources, a style sheet and direct painting.
 * The sheet comes from a built-in resource and has its font name and check mark path filled in at
 * run time; it finds its widgets through the object names and dynamic properties set here. Frames
 * and panels place their own captions, bars and bodies whenever they are resized, while
 * MakePanel() and MakePicture() put widgets at fixed places. The pictures all start from one glass
 * card, over which small drawing helpers lay waves, badges and arrows. The font choice and the
 * check mark file are worked out on first use and then kept, so the application object must exist
 * before that.
 */
#include "converter/gui/blue_glass.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVariant>
#include <QWindow>
#include <cmath>

namespace mirelant {

namespace {

// The tiled picture panel: a fine pattern of pale blue glass behind the window's panels.
class TiledPanel final : public QWidget {
public:
    explicit TiledPanel(QWidget* parent) : QWidget(parent), m_tile(MakeTile()) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawTiledPixmap(rect(), m_tile);
    }

private:
    // The pattern has to continue across tile edges. The short line that leaves the top edge at x
    // = 12 goes on in the tile above, whose bottom edge is met at x = 12 by the line
    // (12,24)-(24,12). Changing the tile size means moving these end points with it.
    static QPixmap MakeTile() {
        QPixmap tile(24, 24);
        QPainter p(&tile);
        QLinearGradient g(0, 0, 24, 24);
        g.setColorAt(0, QColor(0xD9, 0xE7, 0xF8));
        g.setColorAt(1, QColor(0xC7, 0xDA, 0xF2));
        p.fillRect(tile.rect(), g);
        p.setPen(QColor(255, 255, 255, 110));
        p.drawLine(0, 24, 24, 0);
        p.setPen(QColor(0x9F, 0xBC, 0xE3, 90));
        p.drawLine(0, 12, 12, 0);
        p.drawLine(12, 24, 24, 12);
        return tile;
    }
    QPixmap m_tile;
};

QToolButton* TitleButton(const char* name, const QString& glyph, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(glyph);
    b->setToolTip(tip);
    // Clicking a title button must not take the keyboard focus from the control the user was
    // working in.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(21, 19);
    return b;
}

// A rounded glass card: deep blue below, light above, with a glossy upper half.
void DrawGlassCard(QPainter& p, const QRectF& r) {
    QPainterPath card;
    // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and
    // inside `r`.
    card.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(0x6F, 0xA4, 0xE8));
    body.setColorAt(0.55, QColor(0x2C, 0x5E, 0xB8));
    body.setColorAt(1, QColor(0x17, 0x3C, 0x86));
    p.fillPath(card, body);
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.45), 8, 8);
    QLinearGradient shine(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.45));
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 20));
    p.fillPath(gloss, shine);
    p.setPen(QPen(QColor(0x0E, 0x2A, 0x63), 1));
    p.drawPath(card);
}

// A decaying sound wave across `r`; `digital` draws it as the steps of a 4-bit coder.
void DrawWave(QPainter& p, const QRectF& r, double phase, bool digital) {
    QPainterPath wave;
    // One point is plotted per pixel of width. `t` divides by this count, so `r` must be at least
    // one pixel wide.
    const int steps = static_cast<int>(r.width());
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        // The two sines together reach at most 0.85 and the envelope below does not exceed 1, so
        // the curve stays inside `r`. The envelope is 0.35 at both ends and 1 in the middle.
        double v = std::sin(t * 18 + phase) * 0.6 + std::sin(t * 47 + phase * 2) * 0.25;
        v *= 0.35 + 0.65 * std::sin(t * 3.14159);
        // Rounds to sevenths: 0.5 becomes 3.5, then 4, and is drawn as 4/7, about 0.57.
        if (digital) v = std::round(v * 7) / 7;
        const QPointF pt(r.left() + i, r.center().y() - v * r.height() / 2);
        if (i == 0) wave.moveTo(pt); else wave.lineTo(pt);
    }
    // The same path is stroked twice: the wide faint line is a glow and must come first, under the
    // thin bright one.
    p.setPen(QPen(QColor(255, 255, 255, 70), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
    p.setPen(QPen(QColor(0xF4, 0xFA, 0xFF), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wave);
}

void DrawBadge(QPainter& p, const QRectF& r, const QString& text, const QColor& colour) {
    QPainterPath badge;
    // A corner radius of half the height makes both ends full half circles.
    badge.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour.lighter(150));
    g.setColorAt(1, colour);
    p.fillPath(badge, g);
    p.setPen(QPen(colour.darker(170), 1));
    p.drawPath(badge);
    QFont f = p.font();
    f.setBold(true);
    // The text follows the badge height: 26 pixels give 14.3, cut to 14. The painter keeps this
    // bold font and the white pen afterwards, so later text has to set its own.
    f.setPixelSize(static_cast<int>(r.height() * 0.55));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
}

void DrawArrow(QPainter& p, QPointF from, QPointF to) {
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    QPainterPath head;
    // The head's offsets are fixed for an arrow pointing right, so both ends should share one y.
    // Its tip lies 4 pixels beyond `to`, which callers must leave free.
    head.moveTo(to + QPointF(4, 0));
    head.lineTo(to + QPointF(-7, -7));
    head.lineTo(to + QPointF(-7, 7));
    head.closeSubpath();
    p.fillPath(head, Qt::white);
}

// The check mark of the check boxes, painted once into a private folder that goes away with the
// program, because a style sheet takes its pictures from files.
QString CheckMarkFile() {
    // Being static, the folder outlives this call; the picture must stay on disk for as long as a
    // style sheet may load it.
    static QTemporaryDir folder;
    static const QString path = [] {
        QImage mark(11, 11, QImage::Format_ARGB32_Premultiplied);
        mark.fill(Qt::transparent);
        QPainter p(&mark);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.0, 5.5), QPointF(4.5, 8.0), QPointF(9.0, 2.5)}));
        // Painting has to end before the image is saved.
        p.end();
        const QString file = folder.filePath(QStringLiteral("check.png"));
        // An unusable folder or a failed save gives an empty path, which is kept for the rest of
        // the run; nothing is tried again.
        return folder.isValid() && mark.save(file) ? file : QString();
    }();
    return path;
}

}  // namespace

QString BlueGlassStyleSheet() {
    QFile file(QStringLiteral(":/mirelant/blue_glass.qss"));
    // Without the resource the sheet is empty and the windows fall back to the plain look.
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The font goes into the sheet as well, so that every styled control keeps it.
    return QString::fromUtf8(file.readAll())
        .replace(QStringLiteral("@FONT@"), ConverterFont().family())
        .replace(QStringLiteral("@CHECK@"), CheckMarkFile());
}

QFont ConverterFont() {
    // The first of these faces that is installed; a narrow one keeps every caption inside its place.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* name : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans Narrow",
                                 "DejaVu Sans Condensed", "Arial", "Liberation Sans", "DejaVu Sans"}) {
            if (installed.contains(QString::fromLatin1(name))) return QString::fromLatin1(name);
        }
        // With none of the listed faces installed, the application's default family is used.
        return QFont().family();
    }();
    QFont font(family);
    font.setPointSize(8);
    return font;
}

// Set this before the widget is first shown. Style sheet rules on a dynamic property are not
// matched again by themselves when it changes later; the widget would need repolishing.
void SetLabelRole(QWidget* label, const char* role) { label->setProperty("info", QString::fromLatin1(role)); }

void SetSkinStyle(QWidget* control, const char* style) {
    control->setProperty("skinStyle", QString::fromLatin1(style));
}

SkinFrame::SkinFrame(QWidget* window, Buttons buttons) : QFrame(window) {
    setObjectName(QStringLiteral("skinFrame"));
    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(QStringLiteral("skinTitleBar"));
    // Lets this plain QWidget paint the background that a style sheet gives it.
    m_titleBar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(3);
    m_caption = new QLabel(window->windowTitle(), m_titleBar);
    m_caption->setObjectName(QStringLiteral("skinCaption"));
    // The stretch gives the caption all spare width and so pushes the buttons to the right end.
    row->addWidget(m_caption, 1);
    // With CloseOnly, m_minimise stays null, and so does the result of MinimiseButton().
    if (buttons == MinimiseAndClose) {
        m_minimise = TitleButton("skinMinimise", QStringLiteral("_"), QStringLiteral("Minimizar"), m_titleBar);
        connect(m_minimise, &QToolButton::clicked, window, &QWidget::showMinimized);
        row->addWidget(m_minimise);
    }
    m_close = TitleButton("skinClose", QStringLiteral("x"), QStringLiteral("Fechar"), m_titleBar);
    connect(m_close, &QToolButton::clicked, window, &QWidget::close);
    row->addWidget(m_close);
    // The constructor copied the title as it was then; this keeps the caption in step with later
    // changes.
    connect(window, &QWidget::windowTitleChanged, m_caption, &QLabel::setText);
    m_titleBar->installEventFilter(this);
    m_caption->installEventFilter(this);
    m_body = new TiledPanel(this);
}

bool SkinFrame::eventFilter(QObject* watched, QEvent* event) {
    // Dragging the title bar moves the window, as a frame drawn by the system would.
    if ((watched == m_titleBar || watched == m_caption) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The window handle is null until the native window has been created. Other mouse buttons
        // fall through to the default handling.
        if (mouse->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
            // From here the window system carries out the drag, so no mouse moves are tracked;
            // returning true ends the press here.
            window()->windowHandle()->startSystemMove();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SkinFrame::resizeEvent(QResizeEvent*) {
    // The one-pixel inset leaves the frame's outline visible. The bar ends exactly where the body
    // begins, at y = 30. In a frame of 400 by 300 the body lies at (4, 30) and measures 392 by
    // 266.
    m_titleBar->setGeometry(1, 1, width() - 2, kTitleHeight - 1);
    m_body->setGeometry(kBorder, kTitleHeight, width() - 2 * kBorder, height() - kTitleHeight - kBorder);
}

CaptionedPanel::CaptionedPanel(const QString& caption, Kind kind, QWidget* parent) : QFrame(parent), m_kind(kind) {
    // The style sheet draws the two kinds apart by this property.
    setProperty("panelKind", kind == Main ? QStringLiteral("main") : QStringLiteral("inner"));
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(QStringLiteral("panelCaption"));
}

void CaptionedPanel::resizeEvent(QResizeEvent*) {
    // The band lies inside a one-pixel border and is taller on a main panel; children placed from
    // the panel's corner must start below it.
    m_caption->setGeometry(1, 1, width() - 2, m_kind == Main ? 22 : 19);
}

CaptionedPanel* MakePanel(QWidget* parent, const char* name, const QString& caption, CaptionedPanel::Kind kind,
                          QRect place) {
    auto* panel = new CaptionedPanel(caption, kind, parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(place);
    return panel;
}

QPixmap PaintPicture(Picture which, QSize size) {
    QPixmap pixmap(size);
    // The card's rounded corners leave the pixmap's corners unpainted, so these must start out
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    DrawGlassCard(p, r);
    const double w = r.width(), h = r.height();
    switch (which) {
        case Picture::AdxToWavMp3: {
            DrawWave(p, QRectF(14, h * 0.22, w - 28, h * 0.42), 0.3, true);
            DrawBadge(p, QRectF(14, h * 0.72, 58, 26), QStringLiteral("ADX"), QColor(0x1B, 0x4F, 0xA8));
            // The arrow runs along the badges' middle, 13 being half their height of 26. At a
            // width of 300 it goes from 82 to 182, between badges ending at 72 and starting at
            // 192. Widths of 200 or less would leave it no room.
            DrawArrow(p, QPointF(82, h * 0.72 + 13), QPointF(w - 118, h * 0.72 + 13));
            DrawBadge(p, QRectF(w - 108, h * 0.72, 94, 26), QStringLiteral("WAV / MP3"), QColor(0xE0, 0x7B, 0x12));
            break;
        }
        case Picture::WavToAdx: {
            DrawWave(p, QRectF(16, h * 0.2, w - 32, h * 0.44), 1.4, false);
            DrawBadge(p, QRectF(18, h * 0.7, 70, 26), QStringLiteral("WAV"), QColor(0xE0, 0x7B, 0x12));
            DrawArrow(p, QPointF(100, h * 0.7 + 13), QPointF(w - 100, h * 0.7 + 13));
            DrawBadge(p, QRectF(w - 88, h * 0.7, 70, 26), QStringLiteral("ADX"), QColor(0x1B, 0x4F, 0xA8));
            break;
        }
        case Picture::AboutBanner: {
            DrawWave(p, QRectF(12, h * 0.52, w - 24, h * 0.4), 2.1, true);
            QFont f = p.font();
            f.setBold(true);
            f.setPixelSize(static_cast<int>(h * 0.26));
            p.setFont(f);
            p.setPen(QColor(0, 0, 0, 70));
            // The shadow is drawn first, two pixels right of and below the white text that covers
            // it.
            p.drawText(QRectF(2, 10, w, h * 0.42), Qt::AlignCenter, QStringLiteral("Mirelant"));
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 8, w, h * 0.42), Qt::AlignCenter, QStringLiteral("Mirelant"));
            f.setPixelSize(static_cast<int>(h * 0.09));
            // The painter holds its own copy of the font, so the new size must be set again.
            p.setFont(f);
            p.drawText(QRectF(0, h * 0.4, w, h * 0.12), Qt::AlignCenter, QStringLiteral("ADX  ·  WAV  ·  MP3"));
            break;
        }
        case Picture::Testers: {
            // Headphones over a level meter.
            const QPointF centre(w / 2, h * 0.42);
            p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
            // QPainter counts angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The band runs from 20 to 160 degrees, evenly about the top.
            p.drawArc(QRectF(centre.x() - 42, centre.y() - 44, 84, 84), 20 * 16, 140 * 16);
            for (int side : {-1, 1}) {
                QPainterPath cup;
                cup.addRoundedRect(QRectF(centre.x() + side * 40 - 11, centre.y() - 8, 22, 36), 8, 8);
                p.fillPath(cup, QColor(0xE0, 0x7B, 0x12));
                p.setPen(QPen(QColor(0x7A, 0x3E, 0x05), 1));
                p.drawPath(cup);
            }
            for (int i = 0; i < 9; ++i) {
                // Each bar is between 30% and 100% of 22% of the height; the sine only varies
                // them, with the same result on every run.
                const double bar = (0.3 + 0.7 * std::abs(std::sin(i * 1.3 + 0.4))) * h * 0.22;
                // All bars stand on one baseline at 93% of the height. Nine columns share the
                // width less 40: at 220 each column is 20 wide, a bar of 17 and a gap of 3.
                p.fillRect(QRectF(20 + i * (w - 40) / 9, h * 0.93 - bar, (w - 40) / 9 - 3, bar), QColor(255, 255, 255, 200));
            }
            break;
        }
    }
    return pixmap;
}

QLabel* MakePicture(QWidget* parent, const char* name, Picture picture, QRect place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    // The picture is painted for this size only; resizing the label later does not scale it.
    label->setPixmap(PaintPicture(picture, place.size()));
    return label;
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // Uses the window's present size, so size it first. The available area leaves out space
    // reserved by the desktop, such as task bars.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

}  // namespace mirelant
