// The converter's blue-glass skin: a window frame of its own (glossy title bar with the caption
// and its buttons, a tiled background), captioned glass panels, painted decorative pictures and
// one style sheet. Each control keeps a named style in its "skinStyle" property (MacOS edits,
// lists and check boxes, WinXP buttons), which the style sheet draws.
#pragma once

#include <QFont>
#include <QFrame>
#include <QPixmap>
#include <QString>

class QLabel;
class QToolButton;

namespace mirelant {

// The style sheet of both converter windows.
QString BlueGlassStyleSheet();

// The windows' font: a small, narrow sans serif of 8 points, as the fixed layout is measured for.
QFont ConverterFont();

// Marks a label as a field name (underlined), a field value or a notice (bold and underlined).
void SetLabelRole(QWidget* label, const char* role);

// Gives `control` its named skin style ("MacOS", "WinXP", "BlueGlass").
void SetSkinStyle(QWidget* control, const char* style);

// The skinned window frame filling a whole frameless window: title bar, border and a tiled
// picture panel (Body()) on which the window's controls lie.
class SkinFrame final : public QFrame {
    Q_OBJECT
public:
    enum Buttons { CloseOnly, MinimiseAndClose };
    SkinFrame(QWidget* window, Buttons buttons);

    // The tiled panel; control positions are measured from its top-left corner.
    QWidget* Body() const { return m_body; }
    QLabel* Caption() const { return m_caption; }
    QToolButton* CloseButton() const { return m_close; }
    QToolButton* MinimiseButton() const { return m_minimise; }

    static constexpr int kBorder = 4;
    static constexpr int kTitleHeight = 30;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_titleBar;
    QLabel* m_caption;
    QToolButton* m_minimise = nullptr;
    QToolButton* m_close;
    QWidget* m_body;
};

// A glass panel with its caption in a band along the top; child positions are measured from the
// panel's top-left corner, band included.
class CaptionedPanel final : public QFrame {
    Q_OBJECT
public:
    enum Kind { Main, Inner };
    CaptionedPanel(const QString& caption, Kind kind, QWidget* parent);
    QLabel* CaptionLabel() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const Kind m_kind;
    QLabel* m_caption;
};

// A named panel at `place` on `parent`.
CaptionedPanel* MakePanel(QWidget* parent, const char* name, const QString& caption, CaptionedPanel::Kind kind,
                          QRect place);

// The decorative pictures, painted rather than loaded so the programs need no picture files.
enum class Picture { AdxToWavMp3, WavToAdx, AboutBanner, Testers };
QPixmap PaintPicture(Picture which, QSize size);
// A named label at `place` on `parent` showing `picture` painted to its size.
QLabel* MakePicture(QWidget* parent, const char* name, Picture picture, QRect place);

// Places `window` in the middle of the screen it is on.
void CentreOnScreen(QWidget* window);

}  // namespace mirelant
