/*
 * Builds the converter's main window from controls placed at fixed coordinates and turns their
 * clicks into conversions. The constructor fills four FileDialog records and creates the skin,
 * then BuildControls makes the controls with the helpers below and connects them. A chosen path
 * lives in its dialog's fileName, and RunDialog copies it into a read-only edit for display. ADX
 * to WAV goes to Conversion::Start, which is handed two member functions to report back through;
 * MP3 and ADX output is made by external commands started through Services(). Changing the left
 * half's format drops the chosen destination, because its extension and filter no longer fit.
 */
#include "converter/gui/frm_conversor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "converter/gui/blue_glass.h"
#include "converter/gui/conversion.h"
#include "converter/gui/frm_sobre.h"

namespace mirelant {

namespace {

// The left half's format list.
constexpr int kDirectToWav = 0;
// Both constants are positions in cbo_formato_wav, so they must follow the order in which
// BuildControls lists its items.
constexpr int kDirectToMp3 = 1;

// The two captions lbl_destino_wav switches between. The WAV one is shown first, matching the
// format list's first item.
const QString kDestinoWav = QStringLiteral("Destino de arquivo do tipo Microsoft PCM (*.wav):");
const QString kDestinoMp3 = QStringLiteral("Destino de arquivo do tipo MP3 (*.mp3):");

// `role`, when given, is set before the label is measured: it changes the label's font.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, const char* role = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (role != nullptr) SetLabelRole(label, role);
    label->move(x, y);
    label->ensurePolished();  // measured in the skin's font
    // No layout manages these labels, so each takes the size of its text here. Code that changes a
    // text later must call adjustSize again, as OnFormatChanged and ShowStreamLabels do, or the
    // new text may be cut off.
    label->adjustSize();
    return label;
}

// Makes a display field for a path. It is read-only and disabled, so its text comes from code
// alone and cannot drift from the dialog's fileName by typing. With x = 11 and a width of 253 it
// ends at 264, just left of the button beside it at 267 or 268.
QLineEdit* MakePathEdit(QWidget* parent, const char* name, int x, int y) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, 253, 19);
    edit->setReadOnly(true);
    edit->setEnabled(false);
    SetSkinStyle(edit, "MacOS");
    return edit;
}

// The caller gives the whole rectangle, so the button is not measured and a longer caption needs a
// wider `place`.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    SetSkinStyle(button, "WinXP");
    return button;
}

// Adding items to an empty combo box makes Qt select the first one. A list that must start with
// nothing selected has to be set to -1 afterwards.
QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, QRect place) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setGeometry(place);
    SetSkinStyle(list, "MacOS");
    // Items drawn as the skin's list items, so that the highlighted one is readable.
    list->setItemDelegate(new QStyledItemDelegate(list));
    return list;
}

// Styled and polished before it is measured, since the skin's style can change the size the
// caption and box need.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QString::fromLatin1(name));
    check->move(x, y);
    SetSkinStyle(check, "MacOS");
    check->ensurePolished();
    check->adjustSize();
    return check;
}

// A check box that enables its list: checked selects the first item, unchecked clears it.
void LinkCheckToList(QCheckBox* check, QComboBox* list) {
    // The list is also the connection's context object, so the lambda is disconnected when the
    // list is destroyed and never runs on a dead pointer. Only a change of the check fires it: the
    // state before the first click must be set separately, as BuildControls does.
    QObject::connect(check, &QCheckBox::toggled, list, [list](bool checked) {
        list->setEnabled(checked);
        list->setCurrentIndex(checked ? 0 : -1);
    });
}

}  // namespace

// The order matters: font and style sheet are set before BuildControls, which measures labels and
// check boxes as it makes them, and the skin must exist because the controls are placed in its
// body.
Tfrm_conversor::Tfrm_conversor(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frm_conversor"));
    setWindowTitle(QStringLiteral("Conversor ADX / WAV / MP3 0.3a"));
    setFont(ConverterFont());
    setStyleSheet(BlueGlassStyleSheet());
    resize(762, 618);
    setMinimumWidth(270);

    // Initialised by position: kind, title, filter, default extension, filter index, file name.
    // The open dialogs have no default extension.
    OpenDialog1 = {FileDialog::Kind::Open, QStringLiteral("Por favor, selecione um arquivo ADX!"),
                   QStringLiteral("Arquivo no formato ADX (*.adx)|*.adx"), QString(), 1, QString()};
    // The extension and filter index match the WAV entry the format list starts on.
    // OnFormatChanged keeps them in step later, and relies on WAV being filter 1 and MP3 filter 2
    // in this string.
    SaveDialog1 = {FileDialog::Kind::Save, QStringLiteral("Por favor, selecione o destino do arquivo!"),
                   QStringLiteral("Arquivo no formato PCM (*.wav)|*.wav|Arquivo no formato MP3 (*.mp3)|*.mp3"),
                   QStringLiteral("wav"), 1, QString()};
    OpenDialog2 = {FileDialog::Kind::Open, QStringLiteral("Escolha o local do arquivo WAV!"),
                   QStringLiteral("Arquivo no formato WAV (*.wav)|*.wav"), QString(), 1, QString()};
    SaveDialog2 = {FileDialog::Kind::Save, QStringLiteral("Escolha o destino do arquivo ADX!"),
                   QStringLiteral("Arquivo no formato ADX (*.adx)|*.adx"), QStringLiteral("adx"), 1, QString()};

    skin = new SkinFrame(this, SkinFrame::MinimiseAndClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(skin);
    BuildControls();
    // Placed before it is first shown: a frameless window moved while it is being shown leaves
    // the system unsure where it is, and its drop-down lists and dialogs open in the wrong place.
    CentreOnScreen(this);
}

// Creates and connects all controls; it needs `skin` and runs once, from the constructor.
// Coordinates are relative to the enclosing panel. The halves mirror each other: the left one
// spans 6 to 373, the right one starts at 379, and in both the inner panels end at 489 (384 + 105,
// 348 + 141), above the convert button at 493.
void Tfrm_conversor::BuildControls() {
    QWidget* body = skin->Body();

    // Left half: ADX to WAV or MP3.
    pnl_adx2wav = MakePanel(body, "pnl_adx2wav", QStringLiteral("Conversão ADX --> WAV / MP3"), CaptionedPanel::Main,
                            {6, 5, 367, 524});
    picAdx2Wav = MakePicture(pnl_adx2wav, "picture", Picture::AdxToWavMp3, {63, 35, 240, 170});
    pan_conversao = MakePanel(pnl_adx2wav, "pan_conversao", QStringLiteral("Conversão"), CaptionedPanel::Inner,
                              {16, 214, 336, 166});
    lbl_local_adx = MakeLabel(pan_conversao, "lbl_local_adx",
                              QStringLiteral("Local / Origem de arquivo do tipo ADX (*.adx):"), 11, 32);
    edt_origem = MakePathEdit(pan_conversao, "edt_origem", 11, 51);
    btn_origem_adx = MakeButton(pan_conversao, "btn_origem_adx", QStringLiteral("&Origem..."), {267, 51, 57, 19});
    lbl_destino_wav = MakeLabel(pan_conversao, "lbl_destino_wav", kDestinoWav, 12, 76);
    edt_destino = MakePathEdit(pan_conversao, "edt_destino", 11, 94);
    btn_destino_wav = MakeButton(pan_conversao, "btn_destino_wav", QStringLiteral("&Destino..."), {268, 94, 57, 19});
    Label1 = MakeLabel(pan_conversao, "Label1", QStringLiteral("Formato:"), 13, 119);
    cbo_formato_wav = MakeList(pan_conversao, "cbo_formato_wav",
                               {QStringLiteral("Direto para WAV"), QStringLiteral("Direto para MP3")}, {12, 135, 253, 21});

    pan_opcoes = MakePanel(pnl_adx2wav, "pan_opcoes", QStringLiteral("Informações de arquivo ADX"),
                           CaptionedPanel::Inner, {16, 384, 336, 105});
    lbl_canais = MakeLabel(pan_opcoes, "lbl_canais", QStringLiteral("Canais de Audio:"), 75, 31, "name");
    lbl_frequencia = MakeLabel(pan_opcoes, "lbl_frequencia", QStringLiteral("Freqüência:"), 99, 52, "name");
    lbl_bytes = MakeLabel(pan_opcoes, "lbl_bytes", QStringLiteral("Bytes por Segundo:"), 63, 71, "name");
    // The three value labels start empty and are filled by ShowStreamLabels while a conversion to
    // WAV is reported.
    lbl_canal = MakeLabel(pan_opcoes, "lbl_canal", QString(), 163, 31, "value");
    lbl_freq = MakeLabel(pan_opcoes, "lbl_freq", QString(), 163, 52, "value");
    lbl_byte = MakeLabel(pan_opcoes, "lbl_byte", QString(), 163, 71, "value");
    btn_converter_wav = MakeButton(pnl_adx2wav, "btn_converter_wav", QStringLiteral("&Converter"), {16, 493, 337, 21});

    // Right half: WAV to ADX.
    pnl_wav2adx = MakePanel(body, "pnl_wav2adx", QStringLiteral("Conversão WAV --> ADX"), CaptionedPanel::Main,
                            {379, 5, 367, 524});
    Image1 = MakePicture(pnl_wav2adx, "Image1", Picture::WavToAdx, {29, 37, 307, 156});
    suiPanel2 = MakePanel(pnl_wav2adx, "suiPanel2", QStringLiteral("Conversão"), CaptionedPanel::Inner,
                          {16, 214, 336, 127});
    lbl_local = MakeLabel(suiPanel2, "lbl_local", QStringLiteral("Local / Origem de arquivo do tipo PCM (*.wav):"), 11, 32);
    edt_origem2 = MakePathEdit(suiPanel2, "edt_origem2", 11, 51);
    btn_origem = MakeButton(suiPanel2, "btn_origem", QStringLiteral("&Origem..."), {267, 51, 57, 19});
    lbl_destino = MakeLabel(suiPanel2, "lbl_destino", QStringLiteral("Destino de arquivo do tipo Cri ADX Audio (*.adx):"),
                            12, 76);
    edt_destino2 = MakePathEdit(suiPanel2, "edt_destino2", 11, 94);
    btn_destino = MakeButton(suiPanel2, "btn_destino", QStringLiteral("&Destino..."), {268, 94, 57, 19});

    suiPanel3 = MakePanel(pnl_wav2adx, "suiPanel3", QStringLiteral("Opções"), CaptionedPanel::Inner, {16, 348, 336, 141});
    chk_taxa = MakeCheck(suiPanel3, "chk_taxa", QStringLiteral("Taxa de Amostragem?"), 20, 41);
    // The position, not the text, is what OnConvertWav passes on: 11025 Hz is 0, 22050 Hz is 1,
    // 44100 Hz is 2. Reordering the items changes what AdxEncdOptions receives.
    cbo_taxa = MakeList(suiPanel3, "cbo_taxa",
                        {QStringLiteral("11025 Hz"), QStringLiteral("22050 Hz"), QStringLiteral("44100 Hz")},
                        {151, 42, 171, 22});
    chk_formato = MakeCheck(suiPanel3, "chk_formato", QStringLiteral("Alterar Formato?"), 20, 70);
    // Passed on by position as well, from 0 for the left channel to 3 for the mono mix.
    cbo_formato = MakeList(suiPanel3, "cbo_formato",
                           {QStringLiteral("Esquerda"), QStringLiteral("Direita"), QStringLiteral("Estéreo"),
                            QStringLiteral("Mono ( Esquerda + Direita / 2 )")},
                           {151, 70, 171, 21});
    chk_looping = MakeCheck(suiPanel3, "chk_looping", QStringLiteral("&Looping?"), 20, 99);
    // Brings both lists into the state of an unchecked box. The check boxes start unchecked
    // without emitting toggled, so the links made below would not do it.
    for (QComboBox* list : {cbo_taxa, cbo_formato}) {
        list->setCurrentIndex(-1);
        list->setEnabled(false);
    }
    btn_converter = MakeButton(pnl_wav2adx, "btn_converter", QStringLiteral("C&onverter"), {16, 493, 337, 21});

    btn_sobre = MakeButton(body, "btn_sobre", QStringLiteral("&Sobre o programa"), {5, 532, 368, 21});
    btn_sair = MakeButton(body, "btn_sair", QStringLiteral("S&air"), {378, 532, 368, 21});

    LinkCheckToList(chk_taxa, cbo_taxa);
    LinkCheckToList(chk_formato, cbo_formato);
    // Each dialog is passed by reference to the window's own member, so its file name survives
    // from one click to the next.
    connect(btn_origem_adx, &QPushButton::clicked, this, [this] { RunDialog(OpenDialog1, edt_origem); });
    connect(btn_destino_wav, &QPushButton::clicked, this, [this] { RunDialog(SaveDialog1, edt_destino); });
    connect(btn_origem, &QPushButton::clicked, this, [this] { RunDialog(OpenDialog2, edt_origem2); });
    connect(btn_destino, &QPushButton::clicked, this, [this] { RunDialog(SaveDialog2, edt_destino2); });
    // Connected after the list was filled, so the automatic selection of its first item does not
    // run OnFormatChanged during construction.
    connect(cbo_formato_wav, &QComboBox::currentIndexChanged, this, &Tfrm_conversor::OnFormatChanged);
    connect(btn_converter_wav, &QPushButton::clicked, this, &Tfrm_conversor::OnConvertAdx);
    connect(btn_converter, &QPushButton::clicked, this, &Tfrm_conversor::OnConvertWav);
    connect(btn_sobre, &QPushButton::clicked, this, &Tfrm_conversor::OnAbout);
    // Closing does not stop work in progress: main waits for conversions and companion programs
    // before it returns.
    connect(btn_sair, &QPushButton::clicked, this, &QWidget::close);
}

void Tfrm_conversor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The start state, set without counting as the user's choice. Only at the first showing:
    // coming back from the About window keeps the format the destination was chosen for.
    if (bShownOnce) return;
    bShownOnce = true;
    // Blocks currentIndexChanged until the function returns. Otherwise a change of index here
    // would reach OnFormatChanged and clear the destination.
    const QSignalBlocker quiet(cbo_formato_wav);
    cbo_formato_wav->setCurrentIndex(kDirectToWav);
}

// The result of Execute is not needed: after a cancel fileName still holds the earlier name, so
// copying it leaves the edit as it was. Either way the edit and the dialog agree.
void Tfrm_conversor::RunDialog(FileDialog& dialog, QLineEdit* edit) {
    Services().Execute(this, dialog);
    edit->setText(dialog.fileName);
}

// Prepares the destination for the new format. Choosing MP3 (index 1) gives extension "mp3" and
// filter 2, as filterIndex counts from 1. Name and edit are cleared together, so a path ending in
// .wav is not used for MP3 output.
void Tfrm_conversor::OnFormatChanged(int index) {
    const bool mp3 = index == kDirectToMp3;
    lbl_destino_wav->setText(mp3 ? kDestinoMp3 : kDestinoWav);
    lbl_destino_wav->adjustSize();
    SaveDialog1.defaultExt = mp3 ? QStringLiteral("mp3") : QStringLiteral("wav");
    SaveDialog1.filterIndex = mp3 ? 2 : 1;
    SaveDialog1.fileName.clear();
    edt_destino->clear();
}

// Does nothing, without a message, while source or destination is missing. The source is kept
// afterwards, so converting the same file again only takes a new destination.
void Tfrm_conversor::OnConvertAdx() {
    if (edt_origem->text().isEmpty() || edt_destino->text().isEmpty()) return;
    if (cbo_formato_wav->currentIndex() == kDirectToMp3)
        Services().Start(this, Adx2Mp3Command(OpenDialog1.fileName, SaveDialog1.fileName));
    else
        Conversion::Start(edt_origem->text(), edt_destino->text(), this, &Tfrm_conversor::ShowStreamLabels,
                          &Tfrm_conversor::ShowConversionMessage);
    // The next conversion needs a destination of its own.
    SaveDialog1.fileName.clear();
    edt_destino->clear();
}

void Tfrm_conversor::OnConvertWav() {
    const QString title = QString::fromLatin1(kAppTitle);
    // The source is checked first, so with both names missing only the message about the WAV file
    // appears.
    if (OpenDialog2.fileName.isEmpty()) {
        Services().Message(this, QStringLiteral("Você não selecionou um arquivo WAV!"), title, MessageIcon::None);
        return;
    }
    if (SaveDialog2.fileName.isEmpty()) {
        Services().Message(this, QStringLiteral("Você não selecionou o destino do arquivo ADX!"), title,
                           MessageIcon::None);
        return;
    }
    // A list counts only while its box is checked; -1 stands for an option left alone. With 22050
    // Hz chosen and the format box unchecked, the call gets 1 and -1. Unlike OnConvertAdx, this
    // method keeps both file names, so a second click starts the same command again.
    const QStringList options = AdxEncdOptions(chk_looping->isChecked(), chk_taxa->isChecked() ? cbo_taxa->currentIndex() : -1,
                                               chk_formato->isChecked() ? cbo_formato->currentIndex() : -1);
    Services().Start(this, AdxEncdCommand(OpenDialog2.fileName, SaveDialog2.fileName, options));
}

// Swaps this window for the About window. exec() blocks until that one is closed, and the inner
// block destroys it before the converter is shown again. The show() triggers showEvent a second
// time, where bShownOnce keeps the format and destination.
void Tfrm_conversor::OnAbout() {
    hide();
    {
        Tfrm_sobre about(this);
        about.exec();
    }
    show();
}

// Receives the stream's details from a conversion. Each label is measured again because the new
// text differs in width from the old.
void Tfrm_conversor::ShowStreamLabels(const QString& canal, const QString& freq, const QString& byte) {
    for (auto [label, text] : {std::pair{lbl_canal, canal}, std::pair{lbl_freq, freq}, std::pair{lbl_byte, byte}}) {
        label->setText(text);
        label->adjustSize();
    }
}

// Shows a conversion's message over this window, through Services() so that installed test
// services receive it too.
void Tfrm_conversor::ShowConversionMessage(const QString& text) {
    Services().Message(this, text, QString(), MessageIcon::Information);
}

}  // namespace mirelant
