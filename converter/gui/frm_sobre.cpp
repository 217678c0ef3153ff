/*
 * Builds the About window: two fixed panels of text and pictures, each ending in a link. MakeText
 * places a wrapped, centred label, and MakeLink builds on it, sending activated links to
 * Services().OpenUrl. FolderUrl and ReadMeUrl supply the targets and are evaluated while the
 * window is constructed, so each new window looks for the read-me file afresh.
 */
#include "converter/gui/frm_sobre.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "converter/gui/blue_glass.h"
#include "uikit/window_place.h"
#include "converter/gui/converter_services.h"

namespace mirelant {

namespace {

// The rectangle is fixed and the text wraps inside it, so a longer text needs a taller `place` or
// its last lines are cut off.
QLabel* MakeText(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

// The address is percent-encoded and the visible text HTML-escaped, so neither can break the
// markup. Both go into one arg() call, which fills the two places in a single pass: with chained
// calls, a "%20" from a folder name with a space could be taken for a place marker.
QLabel* MakeLink(QWidget* parent, const char* name, const QString& text, const QUrl& target, QRect place) {
    QLabel* link = MakeText(parent, name,
                            QStringLiteral("<a href=\"%1\" style=\"color:#1C4FB0;\">%2</a>")
                                .arg(QString::fromUtf8(target.toEncoded()), text.toHtmlEscaped()),
                            place);
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setCursor(Qt::PointingHandCursor);
    // Qt hands back the href as text, and it is parsed into a URL again. Going through Services()
    // lets a test record the link instead of opening it.
    QObject::connect(link, &QLabel::linkActivated, link,
                     [](const QString& href) { Services().OpenUrl(QUrl(href)); });
    return link;
}

}  // namespace

// Uses the program's own folder, which does not depend on the current folder the converter was
// started from.
QUrl Tfrm_sobre::FolderUrl() { return QUrl::fromLocalFile(QCoreApplication::applicationDirPath()); }

QUrl Tfrm_sobre::ReadMeUrl() {
    // Beside the program in the build folder; in the documentation folder once installed.
    const QDir programs(QCoreApplication::applicationDirPath());
    const QString beside = programs.filePath(QStringLiteral("LEIAME-Mirelant.txt"));
    const QString installed = QDir::cleanPath(programs.filePath(QString::fromUtf8(MIRELANT_README_FROM_BIN)));
    // The installed copy is chosen only when it exists and the one beside the program does not. If
    // both exist, or neither does, the result is the path beside the program, so the URL may name
    // a file that is absent.
    return QUrl::fromLocalFile(QFileInfo::exists(beside) || !QFileInfo::exists(installed) ? beside : installed);
}

// Font and style come first, then the skin, whose body holds both panels. The fixed size is a
// content area of 535 by 333 plus the skin: a border on both sides in width, the title bar and one
// border in height. The panels end at 527 (342 + 185) and 291 (5 + 286), inside that area.
Tfrm_sobre::Tfrm_sobre(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frm_sobre"));
    setWindowTitle(QStringLiteral("Sobre o programa..."));
    setFont(ConverterFont());
    setStyleSheet(BlueGlassStyleSheet());
    // A fixed single border: the window keeps its size.
    setFixedSize(535 + 2 * SkinFrame::kBorder, 333 + SkinFrame::kTitleHeight + SkinFrame::kBorder);

    skin = new SkinFrame(this, SkinFrame::CloseOnly);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(skin);
    QWidget* body = skin->Body();

    pnlInformacoes = MakePanel(body, "pnlInformacoes", QStringLiteral("Informações..."), CaptionedPanel::Main,
                               {6, 5, 330, 286});
    picSobre = MakePicture(pnlInformacoes, "picSobre", Picture::AboutBanner, {11, 30, 307, 156});
    lblCreditos = MakeText(pnlInformacoes, "lblCreditos",
                           QStringLiteral("Mirelant 0.3a, o conversor de áudio do projeto AFSVantrel: "
                                          "ADX para WAV ou MP3, e WAV para ADX com taxa, canais e looping à escolha."),
                           {8, 192, 314, 42});
    lblAviso = MakeText(pnlInformacoes, "lblAviso",
                        QStringLiteral("Guarde sempre uma cópia dos seus arquivos originais!"), {8, 236, 314, 16});
    // The role can follow creation here because MakeText gives the label a fixed rectangle and
    // does not measure its text.
    SetLabelRole(lblAviso, "notice");
    lnkPasta = MakeLink(pnlInformacoes, "lnkPasta", QStringLiteral("Abrir a pasta do conversor"), FolderUrl(),
                        {8, 258, 314, 18});

    pnlBetaTesters = MakePanel(body, "pnlBetaTesters", QStringLiteral("Beta-Testers"), CaptionedPanel::Main,
                               {342, 5, 185, 286});
    picTesters = MakePicture(pnlBetaTesters, "picTesters", Picture::Testers, {24, 30, 136, 160});
    picTesters->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblObrigado = MakeText(pnlBetaTesters, "lblObrigado",
                           QStringLiteral("Obrigado a todos que testaram as versões beta e mandaram sons, "
                                          "sugestões e relatos de problemas!"),
                           {8, 196, 169, 56});
    lnkLeiame = MakeLink(pnlBetaTesters, "lnkLeiame", QStringLiteral("Leia-me do conversor"), ReadMeUrl(),
                         {8, 258, 169, 18});
    // Over the converter (hidden while this window is open, where it will come back), before
    // the window is shown: a frameless window moved while it is being shown leaves the system
    // unsure where it is.
    if (parent != nullptr)
        vantrel::PlaceOverOwner(this, parent);
    else
        CentreOnScreen(this);
}

}  // namespace mirelant
