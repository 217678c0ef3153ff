// The About window: what the converter is, its version and a word to those who tested it,
// with links to the converter's folder and to its read-me file.
#pragma once

#include <QDialog>

class QLabel;

namespace mirelant {

class CaptionedPanel;
class SkinFrame;

class Tfrm_sobre final : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_sobre(QWidget* parent = nullptr);

    SkinFrame* skin;
    CaptionedPanel *pnlInformacoes, *pnlBetaTesters;
    QLabel *picSobre, *lblCreditos, *lblAviso, *lnkPasta;
    QLabel *picTesters, *lblObrigado, *lnkLeiame;

    // The targets of the two links.
    static QUrl FolderUrl();
    static QUrl ReadMeUrl();
};

}  // namespace mirelant
