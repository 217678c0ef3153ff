// The converter's window, offscreen: controls and their places, the check boxes and their
// lists, every command line of the encoder, the MP3 switch, the messages, WAV conversions on
// workers, the About window, and a look at the finished window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <deque>
#include <optional>

#include "converter/gui/blue_glass.h"
#include "converter/gui/conversion.h"
#include "converter/gui/frm_conversor.h"
#include "converter/gui/frm_sobre.h"
#include "converter/u_adx2wav_alg.h"
#include "tests/converter/adx_fixtures.h"

using namespace mirelant;
using namespace mirelant::test;

namespace {

// The thread is noted at the moment of the call, since nothing in the message itself would tell
// later who reported it.
struct RecordedMessage {
    QString text, title;
    MessageIcon icon;
    bool onUiThread;
};

// Dialogs answered from a queue (nothing queued: cancel), everything shown or started recorded.
class ScriptedServices final : public ConverterServices {
public:
    // Installs this object as the services the window code calls, and the destructor takes it out
    // again. Tests declare it before the window: locals are destroyed in reverse order, so the
    // window goes while its services are still installed.
    ScriptedServices() { SetServices(this); }
    ~ScriptedServices() override { SetServices(nullptr); }

    // One answer is taken from the front for each dialog. An empty optional is a cancel, and so is
    // an empty queue, so {name, nullopt} accepts the first dialog and cancels the second.
    std::deque<std::optional<QString>> answers;
    std::vector<FileDialog> dialogs;
    std::vector<RecordedMessage> messages;
    std::vector<ExternalCommand> started;
    std::vector<QUrl> opened;

    // The dialog is copied before the answer is written into it, so the record shows what the
    // window asked for, including the file name it started from. On a cancel the caller's dialog
    // keeps its old name.
    bool Execute(QWidget*, FileDialog& dialog) override {
        dialogs.push_back(dialog);
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (!answer) return false;
        dialog.fileName = *answer;
        return true;
    }
    // The list has no lock and relies on calls coming from the application's thread; tests that
    // involve workers check that through onUiThread.
    void Message(QWidget*, const QString& text, const QString& title, MessageIcon icon) override {
        messages.push_back({text, title, icon, QThread::currentThread() == qApp->thread()});
    }
    // Nothing is launched here, so command lines can be checked for paths that don't exist.
    void Start(QWidget*, const ExternalCommand& command) override { started.push_back(command); }
    void OpenUrl(const QUrl& url) override { opened.push_back(url); }
};

// Runs the event loop until `done` holds or ten seconds pass.
template <typename F>
bool WaitFor(F done) {
    QElapsedTimer timer;
    timer.start();
    // Results from workers and child programs reach the window as events, so sleeping alone would
    // never see them arrive. The short sleep keeps the loop from using a whole processor.
    while (!done() && timer.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more, so a condition that came true in the last round still counts after the time
    // limit. The condition is called many times and must not change anything.
    return done();
}

// Push buttons and check boxes both pass through QAbstractButton. A panel keeps its caption on a
// label of its own, and any other widget gives a null string, which compares equal to an empty
// one.
QString Text(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* p = qobject_cast<CaptionedPanel*>(w)) return p->CaptionLabel()->text();
    return {};
}

QStringList Items(QComboBox* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    return items;
}

// Picks the ADX or WAV source and destination through the window's own buttons.
void ChoosePaths(ScriptedServices& ui, QPushButton* source, const QString& from, QPushButton* dest,
                 const QString& to) {
    // The answers must stand in the order of the clicks, source first. The assignment also throws
    // away answers left over from earlier steps.
    ui.answers = {from, to};
    source->click();
    dest->click();
}

}  // namespace

TEST(ConverterWindow, StartsWithEveryControlCaptionedAndInPlace) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Conversor ADX / WAV / MP3 0.3a"));
    EXPECT_EQ(w.size(), QSize(762, 618));
    EXPECT_EQ(w.skin->Caption()->text(), w.windowTitle());

    // Controls are found by object name, so the names are checked along with the texts. An
    // ampersand belongs to the caption and marks the shortcut letter, as in "C&onverter" for
    // Alt+O. The three empty labels get their text only when a conversion reports its stream.
    const std::pair<const char*, const char*> captions[] = {
        {"pnl_adx2wav", "Conversão ADX --> WAV / MP3"},
        {"pan_conversao", "Conversão"},
        {"lbl_local_adx", "Local / Origem de arquivo do tipo ADX (*.adx):"},
        {"btn_origem_adx", "&Origem..."},
        {"lbl_destino_wav", "Destino de arquivo do tipo Microsoft PCM (*.wav):"},
        {"btn_destino_wav", "&Destino..."},
        {"Label1", "Formato:"},
        {"pan_opcoes", "Informações de arquivo ADX"},
        {"lbl_canais", "Canais de Audio:"},
        {"lbl_frequencia", "Freqüência:"},
        {"lbl_bytes", "Bytes por Segundo:"},
        {"lbl_canal", ""},
        {"lbl_freq", ""},
        {"lbl_byte", ""},
        {"btn_converter_wav", "&Converter"},
        {"pnl_wav2adx", "Conversão WAV --> ADX"},
        {"suiPanel2", "Conversão"},
        {"lbl_local", "Local / Origem de arquivo do tipo PCM (*.wav):"},
        {"btn_origem", "&Origem..."},
        {"lbl_destino", "Destino de arquivo do tipo Cri ADX Audio (*.adx):"},
        {"btn_destino", "&Destino..."},
        {"suiPanel3", "Opções"},
        {"chk_taxa", "Taxa de Amostragem?"},
        {"chk_formato", "Alterar Formato?"},
        {"chk_looping", "&Looping?"},
        {"btn_converter", "C&onverter"},
        {"btn_sobre", "&Sobre o programa"},
        {"btn_sair", "S&air"},
    };
    for (const auto& [name, caption] : captions) {
        auto* control = w.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(Text(control), QString::fromUtf8(caption)) << name;
    }

    // geometry() counts from the parent widget, not from the window. That is why btn_converter_wav
    // and btn_converter can both be at {16, 493, 337, 21}: each is placed within its own side.
    const std::pair<const char*, QRect> places[] = {
        {"pnl_adx2wav", {6, 5, 367, 524}},     {"pan_conversao", {16, 214, 336, 166}},
        {"edt_origem", {11, 51, 253, 19}},     {"btn_origem_adx", {267, 51, 57, 19}},
        {"edt_destino", {11, 94, 253, 19}},    {"btn_destino_wav", {268, 94, 57, 19}},
        {"cbo_formato_wav", {12, 135, 253, 21}}, {"pan_opcoes", {16, 384, 336, 105}},
        {"btn_converter_wav", {16, 493, 337, 21}}, {"pnl_wav2adx", {379, 5, 367, 524}},
        {"Image1", {29, 37, 307, 156}},        {"suiPanel2", {16, 214, 336, 127}},
        {"suiPanel3", {16, 348, 336, 141}},    {"cbo_taxa", {151, 42, 171, 22}},
        {"cbo_formato", {151, 70, 171, 21}},   {"btn_converter", {16, 493, 337, 21}},
        {"btn_sobre", {5, 532, 368, 21}},      {"btn_sair", {378, 532, 368, 21}},
    };
    for (const auto& [name, place] : places)
        EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(name))->geometry(), place) << name;
    // Only the corner is compared for these, because the width of a text depends on the fonts of
    // the machine.
    const std::pair<const char*, QPoint> labels[] = {
        {"lbl_local_adx", {11, 32}}, {"lbl_destino_wav", {12, 76}}, {"Label1", {13, 119}},
        {"lbl_canais", {75, 31}},    {"lbl_frequencia", {99, 52}},  {"lbl_bytes", {63, 71}},
        {"lbl_canal", {163, 31}},    {"lbl_freq", {163, 52}},       {"lbl_byte", {163, 71}},
        {"chk_taxa", {20, 41}},      {"chk_formato", {20, 70}},     {"chk_looping", {20, 99}},
    };
    for (const auto& [name, place] : labels) EXPECT_EQ(w.findChild<QWidget*>(QString::fromLatin1(name))->pos(), place) << name;
    EXPECT_TRUE(w.lbl_canal->font().bold() && w.lbl_canal->font().underline());
    EXPECT_TRUE(!w.lbl_canais->font().bold() && w.lbl_canais->font().underline());

    // Paths come in through the dialogs alone, so the fields show them and take no typing.
    for (QLineEdit* edit : {w.edt_origem, w.edt_destino, w.edt_origem2, w.edt_destino2}) {
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_FALSE(edit->isEnabled());
    }
    // The order of the items carries meaning, as the command line follows the index: cbo_taxa 0 to
    // 2 become -sf11025, -sf22050 and -sf44100, and cbo_formato 0 to 3 become -ch0 to -ch3. Moving
    // an item means moving its option too.
    EXPECT_EQ(Items(w.cbo_formato_wav), QStringList({QStringLiteral("Direto para WAV"), QStringLiteral("Direto para MP3")}));
    EXPECT_EQ(w.cbo_formato_wav->currentIndex(), 0);
    EXPECT_EQ(Items(w.cbo_taxa), QStringList({QStringLiteral("11025 Hz"), QStringLiteral("22050 Hz"), QStringLiteral("44100 Hz")}));
    EXPECT_EQ(Items(w.cbo_formato), QStringList({QStringLiteral("Esquerda"), QStringLiteral("Direita"),
                                                 QStringLiteral("Estéreo"), QStringLiteral("Mono ( Esquerda + Direita / 2 )")}));
    // Index -1 is Qt's "nothing selected". A list starts that way because its check box is off and
    // its option is left out of the command line.
    for (QComboBox* list : {w.cbo_taxa, w.cbo_formato}) {
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->currentIndex(), -1);
    }
    for (QCheckBox* check : {w.chk_taxa, w.chk_formato, w.chk_looping}) EXPECT_FALSE(check->isChecked());
    // Each control keeps its named skin style.
    EXPECT_EQ(w.btn_origem_adx->property("skinStyle").toString(), QStringLiteral("WinXP"));
    EXPECT_EQ(w.edt_origem->property("skinStyle").toString(), QStringLiteral("MacOS"));
    EXPECT_EQ(w.cbo_formato_wav->property("skinStyle").toString(), QStringLiteral("MacOS"));
    EXPECT_EQ(w.chk_taxa->property("skinStyle").toString(), QStringLiteral("MacOS"));
}

TEST(ConverterWindow, CheckBoxesEnableTheirLists) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    for (auto [check, list] : {std::pair{w.chk_taxa, w.cbo_taxa}, std::pair{w.chk_formato, w.cbo_formato}}) {
        SCOPED_TRACE(check->objectName().toStdString());
        check->click();
        EXPECT_TRUE(list->isEnabled());
        EXPECT_EQ(list->currentIndex(), 0);
        // Index 2 exists in both lists, with three rates and four layouts. It differs from both 0
        // and -1, so the checks below can tell a reset from a choice that was merely kept.
        list->setCurrentIndex(2);
        check->click();
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->currentIndex(), -1);
        check->click();
        EXPECT_EQ(list->currentIndex(), 0);  // back to the first item, not the earlier choice
    }
}

TEST(ConverterWindow, PathButtonsRunTheirDialogsAndCancelKeepsTheName) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    // All four buttons follow one rule, so a row gives the button, the field it fills and the
    // fixed properties of its dialog. A filter is made of label and pattern pairs joined by "|".
    // Only the save dialogs have a default extension.
    struct Case {
        QPushButton* button;
        QLineEdit* edit;
        const char* title;
        const char* filter;
        const char* ext;
        FileDialog::Kind kind;
    } cases[] = {
        {w.btn_origem_adx, w.edt_origem, "Por favor, selecione um arquivo ADX!", "Arquivo no formato ADX (*.adx)|*.adx", "",
         FileDialog::Kind::Open},
        {w.btn_destino_wav, w.edt_destino, "Por favor, selecione o destino do arquivo!",
         "Arquivo no formato PCM (*.wav)|*.wav|Arquivo no formato MP3 (*.mp3)|*.mp3", "wav", FileDialog::Kind::Save},
        {w.btn_origem, w.edt_origem2, "Escolha o local do arquivo WAV!", "Arquivo no formato WAV (*.wav)|*.wav", "",
         FileDialog::Kind::Open},
        {w.btn_destino, w.edt_destino2, "Escolha o destino do arquivo ADX!", "Arquivo no formato ADX (*.adx)|*.adx", "adx",
         FileDialog::Kind::Save},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Emptied for each row, so that entries 0 and 1 below are the two clicks on this button.
        ui.dialogs.clear();
        ui.answers = {QStringLiteral("/music/first"), std::nullopt};
        c.button->click();
        EXPECT_EQ(c.edit->text(), QStringLiteral("/music/first"));
        c.button->click();  // cancelled
        EXPECT_EQ(c.edit->text(), QStringLiteral("/music/first"));
        ASSERT_EQ(ui.dialogs.size(), 2u);
        EXPECT_EQ(ui.dialogs[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(ui.dialogs[0].filter, QString::fromUtf8(c.filter));
        EXPECT_EQ(ui.dialogs[0].defaultExt, QString::fromUtf8(c.ext));
        EXPECT_EQ(ui.dialogs[0].kind, c.kind);
        EXPECT_EQ(ui.dialogs[1].fileName, QStringLiteral("/music/first"));  // shown again with the earlier name
    }
}

TEST(ConverterWindow, EveryOptionCombinationGivesItsCommandLine) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    // A path with quotes, spaces and an option-like word stays one argument.
    const QString wav = QStringLiteral("/sons/meu \"grito\" -lpa.wav");
    const QString adx = QStringLiteral("/sons/saída final.adx");
    ChoosePaths(ui, w.btn_origem, wav, w.btn_destino, adx);

    const char* const rates[] = {"-sf11025", "-sf22050", "-sf44100"};
    const char* const layouts[] = {"-ch0", "-ch1", "-ch2", "-ch3"};
    int combinations = 0;
    for (bool looping : {false, true}) {
        // -1 stands for a check box left off, which makes 4 rates by 5 layouts, and twice that
        // with looping: 40 starts. The start for a given rate and layout has the index (rate + 1)
        // * 5 + (layout + 1), plus 20 when looping.
        for (int rate = -1; rate < 3; ++rate) {
            for (int layout = -1; layout < 4; ++layout) {
                w.chk_looping->setChecked(looping);
                // The box comes before its list: checking it puts the list on the first item,
                // which would overwrite an index set earlier.
                w.chk_taxa->setChecked(rate >= 0);
                if (rate >= 0) w.cbo_taxa->setCurrentIndex(rate);
                w.chk_formato->setChecked(layout >= 0);
                if (layout >= 0) w.cbo_formato->setCurrentIndex(layout);
                w.btn_converter->click();

                // Options are expected in the fixed order looping, rate, layout, after the two
                // paths, and an unchecked box adds nothing, not even an empty argument.
                QStringList options;
                if (looping) options << QStringLiteral("-lpa");
                if (rate >= 0) options << QString::fromLatin1(rates[rate]);
                if (layout >= 0) options << QString::fromLatin1(layouts[layout]);
                // One click must give exactly one start. The test stops here if it doesn't,
                // because back() on an empty list is undefined.
                ASSERT_EQ(ui.started.size(), static_cast<std::size_t>(++combinations));
                const ExternalCommand& c = ui.started.back();
                EXPECT_EQ(c.program, QStringLiteral("adxencd"));
                EXPECT_EQ(c.arguments, QStringList({wav, adx}) + options);
                // The arguments hold the raw paths, one entry each, while the command line puts
                // quotes around each path and leaves quotes inside it as they are. The space after
                // the destination stays even when no option follows.
                EXPECT_EQ(c.commandLine, QStringLiteral("adxencd \"") + wav + QStringLiteral("\" \"") + adx +
                                             QStringLiteral("\" ") + options.join(QLatin1Char(' ')));
            }
        }
    }
    EXPECT_EQ(combinations, 40);
    // The cases a user reads about: only looping; all three with 22050 Hz and Direita; none.
    EXPECT_TRUE(ui.started[20].commandLine.endsWith(adx + QStringLiteral("\" -lpa")));
    // 20 passes over the starts without looping, 2 * 5 over those with no rate and with 11025 Hz,
    // and 2 over no layout and -ch0. That lands on 22050 Hz with -ch1.
    EXPECT_TRUE(ui.started[20 + 2 * 5 + 2].commandLine.endsWith(QStringLiteral("\" -lpa -sf22050 -ch1")));
    EXPECT_TRUE(ui.started[0].commandLine.endsWith(adx + QStringLiteral("\" ")));
    // Nothing is cleared after a start.
    EXPECT_EQ(w.edt_origem2->text(), wav);
    EXPECT_EQ(w.SaveDialog2.fileName, adx);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(ConverterWindow, EncoderNeedsBothPaths) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    const QString title = QStringLiteral("Orlenta 0.3a");
    // With both paths missing only the WAV message comes, since checking ends at the first gap.
    // The next click, with the WAV chosen, gets the message about the destination, so two clicks
    // make two messages.
    w.btn_converter->click();
    ui.answers = {QStringLiteral("/a.wav")};
    w.btn_origem->click();
    w.btn_converter->click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Você não selecionou um arquivo WAV!"));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Você não selecionou o destino do arquivo ADX!"));
    for (const RecordedMessage& m : ui.messages) {
        EXPECT_EQ(m.title, title);
        EXPECT_EQ(m.icon, MessageIcon::None);
    }
    EXPECT_TRUE(ui.started.empty());
}

TEST(ConverterWindow, Mp3SwitchStartsAdx2Mp3AndEveryConversionNeedsANewDestination) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    ChoosePaths(ui, w.btn_origem_adx, QStringLiteral("/in/voz 1.adx"), w.btn_destino_wav, QStringLiteral("/out/x.wav"));
    // Changing the format empties the destination and the name kept in its dialog, as the old name
    // was chosen for the other type. Filter indexes start at 1, so 2 is the MP3 entry of the save
    // dialog's filter.
    w.cbo_formato_wav->setCurrentIndex(1);
    EXPECT_EQ(w.lbl_destino_wav->text(), QStringLiteral("Destino de arquivo do tipo MP3 (*.mp3):"));
    EXPECT_EQ(w.SaveDialog1.defaultExt, QStringLiteral("mp3"));
    EXPECT_EQ(w.SaveDialog1.filterIndex, 2);
    EXPECT_TRUE(w.edt_destino->text().isEmpty());
    EXPECT_TRUE(w.SaveDialog1.fileName.isEmpty());

    w.btn_converter_wav->click();  // no destination: nothing happens
    EXPECT_TRUE(ui.started.empty());
    // Only the destination is chosen again: the source picked before the switch is still in place
    // and turns up in the arguments below.
    ui.answers = {QStringLiteral("/out/voz \"1\".mp3")};
    w.btn_destino_wav->click();
    EXPECT_EQ(ui.dialogs.back().filterIndex, 2);
    w.btn_converter_wav->click();
    ASSERT_EQ(ui.started.size(), 1u);
    EXPECT_EQ(ui.started[0].program, QStringLiteral("adx2mp3"));
    EXPECT_EQ(ui.started[0].arguments, QStringList({QStringLiteral("/in/voz 1.adx"), QStringLiteral("/out/voz \"1\".mp3")}));
    EXPECT_EQ(ui.started[0].commandLine, QStringLiteral("adx2mp3 \"/in/voz 1.adx\" \"/out/voz \"1\".mp3\" "));
    EXPECT_TRUE(w.edt_destino->text().isEmpty());
    // The start above emptied the destination, so a repeated click finds none and can't run the
    // same conversion twice.
    w.btn_converter_wav->click();
    EXPECT_EQ(ui.started.size(), 1u);

    w.cbo_formato_wav->setCurrentIndex(0);
    EXPECT_EQ(w.lbl_destino_wav->text(), QStringLiteral("Destino de arquivo do tipo Microsoft PCM (*.wav):"));
    EXPECT_EQ(w.SaveDialog1.defaultExt, QStringLiteral("wav"));
    EXPECT_EQ(w.SaveDialog1.filterIndex, 1);
    EXPECT_TRUE(ui.messages.empty());
    // MP3 output goes to a separate program, so no conversion of the window's own is counted as
    // running.
    EXPECT_EQ(Conversion::Running(), 0);
}

TEST(ConverterWindow, WavConversionsRunOnWorkersAndReportOnTheWindow) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    TempDir dir;
    std::vector<Bytes> frames;
    // Frames of the two channels alternate, one of each per round. A frame holds 2 bytes of scale
    // and 16 of nibbles, so 32 samples: 400 rounds give 12800 samples per channel, the count
    // passed to AdxStream below.
    for (int i = 0; i < 400; ++i) {
        frames.push_back(Frame(200, {3, -2, 1}));
        frames.push_back(Frame(100, {-1, 4}));
    }
    WriteFile(dir.File("a.adx"), AdxStream(2, 22050, 400 * 32, frames));
    // The header declares 100 samples while four frames hold 128, so the stream ends inside its
    // last frame.
    WriteFile(dir.File("b.adx"), AdxStream(1, 11025, 100, {Frame(5), Frame(5), Frame(5), Frame(5)}));
    // Every byte is the same, so no "(c)CRI" signature is found in it; this is the input expected
    // to end in kMsgNotAdx.
    WriteFile(dir.File("bad.adx"), Bytes(64, 0x80));

    // One conversion: labels, the message, the file, and the destination emptied at once.
    ChoosePaths(ui, w.btn_origem_adx, QString::fromStdString(dir.File("a.adx")), w.btn_destino_wav,
                QString::fromStdString(dir.File("a.wav")));
    w.btn_converter_wav->click();
    // Checked before the event loop runs again, which shows that the field is emptied by the start
    // and not by the end. The conversion keeps the name for itself, as the WAV still arrives
    // there.
    EXPECT_TRUE(w.edt_destino->text().isEmpty());
    // The labels and the WAV are read straight after this wait, so both must be complete by the
    // time the message is shown.
    ASSERT_TRUE(WaitFor([&] { return ui.messages.size() == 1; }));
    EXPECT_EQ(ui.messages[0].text, QString::fromUtf8(kMsgConverted));
    EXPECT_TRUE(ui.messages[0].title.isEmpty());
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(ui.messages[0].onUiThread);
    EXPECT_EQ(w.lbl_canal->text(), QStringLiteral("2 (Estéreo)"));
    EXPECT_EQ(w.lbl_freq->text(), QStringLiteral("22050 Hz"));
    // 22050 samples a second × 2 channels × 2 bytes a sample = 88200.
    EXPECT_EQ(w.lbl_byte->text(), QStringLiteral("88200 bytes"));
    EXPECT_EQ(ReadWav(ReadFile(dir.File("a.wav"))).samples.size(), 400u * 32 * 2);
    w.btn_converter_wav->click();  // no destination any more
    EXPECT_TRUE(WaitFor([] { return Conversion::Running() == 0; }));
    EXPECT_EQ(ui.messages.size(), 1u);

    // Several at once, one of them failing.
    ui.messages.clear();
    // No waiting between the rounds: each start takes its paths and leaves the fields free for the
    // next, so one window can have several conversions under way.
    for (const char* name : {"a", "b", "bad"}) {
        const std::string base = dir.File(name);
        ChoosePaths(ui, w.btn_origem_adx, QString::fromStdString(base + ".adx"), w.btn_destino_wav,
                    QString::fromStdString(base + "-2.wav"));
        w.btn_converter_wav->click();
    }
    ASSERT_TRUE(WaitFor([&] { return ui.messages.size() == 3 && Conversion::Running() == 0; }));
    QStringList texts;
    for (const RecordedMessage& m : ui.messages) texts << m.text;
    // Workers finish in no fixed order, so the texts are sorted before comparing. The expected
    // list relies on kMsgConverted sorting before kMsgNotAdx.
    texts.sort();
    EXPECT_EQ(texts, QStringList({QString::fromUtf8(kMsgConverted), QString::fromUtf8(kMsgConverted),
                                  QString::fromUtf8(kMsgNotAdx)}));
    EXPECT_TRUE(Exists(dir.File("a-2.wav")));
    EXPECT_TRUE(Exists(dir.File("b-2.wav")));
    // A refused source must not leave an empty or partial file at its destination.
    EXPECT_FALSE(Exists(dir.File("bad-2.wav")));
    EXPECT_TRUE(ui.started.empty());
}

TEST(ConverterWindow, AboutWindowHidesTheConverterWhileItIsOpen) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    // Set to the second format so that the check after the About window closes can tell a kept
    // choice from the starting one.
    w.cbo_formato_wav->setCurrentIndex(1);
    bool checked = false;
    // The click on btn_sobre returns only when the About window closes, so the checks are queued
    // beforehand and run inside its modal loop. A failed ASSERT leaves just this lambda, so the
    // flag tells the test whether the lambda got to its end. Closing the window there is what lets
    // the click return.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<Tfrm_sobre*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(w.isHidden());
        EXPECT_EQ(about->windowTitle(), QStringLiteral("Sobre o programa..."));
        EXPECT_EQ(about->skin->Body()->size(), QSize(535, 333));
        EXPECT_EQ(about->pnlInformacoes->CaptionLabel()->text(), QStringLiteral("Informações..."));
        EXPECT_EQ(about->pnlInformacoes->geometry(), QRect(6, 5, 330, 286));
        EXPECT_EQ(about->pnlBetaTesters->CaptionLabel()->text(), QStringLiteral("Beta-Testers"));
        EXPECT_EQ(about->pnlBetaTesters->geometry(), QRect(342, 5, 185, 286));
        EXPECT_EQ(about->picSobre->size(), QSize(307, 156));
        EXPECT_EQ(about->picTesters->size(), QSize(136, 160));
        EXPECT_TRUE(about->lblAviso->font().bold() && about->lblAviso->font().underline());
        // Both links open something that is there.
        for (QLabel* link : {about->lnkPasta, about->lnkLeiame}) {
            // The label holds HTML, and the part between its first two double quotes is the link's
            // target: <a href="x"> gives x. Emitting the signal with it stands in for a mouse
            // click.
            const QString href = link->text().section(QLatin1Char('"'), 1, 1);
            emit link->linkActivated(href);
        }
        EXPECT_EQ(ui.opened, (std::vector<QUrl>{Tfrm_sobre::FolderUrl(), Tfrm_sobre::ReadMeUrl()}));
        EXPECT_TRUE(Tfrm_sobre::ReadMeUrl().toLocalFile().endsWith(QStringLiteral("/LEIAME-Mirelant.txt")));
        checked = true;
        about->close();
    });
    w.btn_sobre->click();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.findChildren<Tfrm_sobre*>().size(), 0);  // released when it closed
    // Coming back keeps the format the destination is chosen for.
    EXPECT_EQ(w.cbo_formato_wav->currentIndex(), 1);
    EXPECT_EQ(w.lbl_destino_wav->text(), QStringLiteral("Destino de arquivo do tipo MP3 (*.mp3):"));
}

TEST(ConverterWindow, OpensInTheMiddleOfTheScreenAndTheAboutWindowOverIt) {
    ScriptedServices ui;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before it is shown, so that the system knows where its lists and dialogs belong.
    Tfrm_conversor w;
    const QPoint middle = w.frameGeometry().center();
    // QRect::center() rounds to whole pixels, so an exact match can't be asked for.
    // manhattanLength() adds the distances across and down, and 2 allows one pixel each way.
    EXPECT_LE((middle - screen.center()).manhattanLength(), 2);
    w.show();
    QCoreApplication::processEvents();
    // Exact this time: showing the window must not move it from where it was placed.
    EXPECT_EQ(w.frameGeometry().center(), middle);
    QRect about;
    // As in the test above, this runs while the About window is open. Its place is copied out
    // because the window is gone once the click returns.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<Tfrm_sobre*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        about = window->frameGeometry();
        window->close();
    });
    w.btn_sobre->click();
    EXPECT_LE((about.center() - middle).manhattanLength(), 2);
}

TEST(ConverterWindow, LooksFinished) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    // Filled directly, as no conversion runs here. With one check box on, the picture holds a list
    // in its enabled state beside one that is disabled.
    w.ShowStreamLabels(QStringLiteral("2 (Estéreo)"), QStringLiteral("22050 Hz"), QStringLiteral("88200 bytes"));
    w.chk_taxa->click();
    const QImage shot = w.grab().toImage();
    Tfrm_sobre about;
    about.show();
    const QImage aboutShot = about.grab().toImage();
    // The pictures are written only when the variable names a folder, for a person to look at. The
    // test itself relies on the pixels sampled below.
    if (const QByteArray folder = qgetenv("MIRELANT_GRAB_DIR"); !folder.isEmpty()) {
        shot.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("mirelant.png")));
        aboutShot.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("mirelant-sobre.png")));
    }
    // The skin: a blue title bar and a pale tiled background, not a bare grey dialog.
    for (const QImage& image : {shot, aboutShot}) {
        // Sampled half way across, 12 pixels down, inside the title bar. In a grey the red and
        // blue are equal, so a plain dialog fails both checks; the bar must be clearly blue, by
        // more than 40, while the background needs only a tint.
        const QColor title = image.pixelColor(image.width() / 2, 12);
        EXPECT_GT(title.blue(), title.red() + 40);
        const QColor background = image.pixelColor(image.width() - 6, image.height() - 6);
        EXPECT_GT(background.blue(), background.red());
    }
}

namespace {

// The contrast ratio of two colours by their relative luminance (1 to 21).
double Contrast(const QColor& a, const QColor& b) {
    // Channels come as 0 to 1 and are made linear before they are weighted, because stored colour
    // values don't grow in step with light. The weights add up to 1, so black gives 0 and white
    // gives 1.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments doesn't matter. Adding 0.05
    // avoids dividing by zero for black: white on black is 1.05 / 0.05 = 21, and equal colours
    // give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between a row's background (taken after its text, at the right end)
// and the pixels of its text.
double RowContrast(const QImage& image, const QRect& row) {
    // The text must end before this point, or a letter's colour could be taken for the background.
    const QColor background = image.pixelColor(row.right() - 2, row.center().y());
    // Starts from the lowest possible ratio, which is also the result for a row without text. The
    // left half is scanned and the maximum kept, because the smoothed edges of letters blend into
    // the background and only their cores show the full text colour.
    double best = 1;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.left() + row.width() / 2; ++x)
            best = std::max(best, Contrast(image.pixelColor(x, y), background));
    return best;
}

}  // namespace

TEST(ConverterWindow, OpenListsAreReadableInEveryRow) {
    ScriptedServices ui;
    Tfrm_conversor w;
    w.show();
    // These two lists are disabled until their boxes are checked; cbo_formato_wav is usable from
    // the start.
    w.chk_taxa->click();
    w.chk_formato->click();
    for (QComboBox* list : {w.cbo_formato_wav, w.cbo_taxa, w.cbo_formato}) {
        SCOPED_TRACE(list->objectName().toStdString());
        list->showPopup();
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(view->isVisible());
        // The highlighted row and a plain one.
        view->setCurrentIndex(view->model()->index(1, 0));
        // Lets the view repaint with the new highlight before its picture is taken.
        QApplication::processEvents();
        // The viewport is grabbed, not the whole view, because visualRect() counts from the
        // viewport's corner.
        const QImage image = view->viewport()->grab().toImage();
        for (int row : {0, 1}) {
            const QRect rect = view->visualRect(view->model()->index(row, 0));
            // 4.5 is the least contrast that the web accessibility guidelines ask of normal text.
            // Rows 0 and 1 are present in all three lists, the shortest having just two.
            EXPECT_GE(RowContrast(image, rect), 4.5) << "row " << row;
        }
        // Highlighted and plain rows differ, so the highlight shows.
        EXPECT_NE(image.pixelColor(view->visualRect(view->model()->index(0, 0)).right() - 2,
                                   view->visualRect(view->model()->index(0, 0)).center().y()),
                  image.pixelColor(view->visualRect(view->model()->index(1, 0)).right() - 2,
                                   view->visualRect(view->model()->index(1, 0)).center().y()));
        list->hidePopup();
    }
}

TEST(Companions, AFailureShowsItsReasonAndASuccessNothing) {
    ScriptedServices ui;  // records the messages; the companions are started for real
    // Start is called on this object directly, while the messages that follow still go to ui, the
    // services installed for the process.
    QtConverterServices real;
    QWidget window;
    TempDir dir;
    WriteFile(dir.File("good.wav"), BuildPcmWav(1, 22050, TwoTones(2000, 22050, 440, 880, 0.5)));
    Bytes eightBit = BuildPcmWav(1, 22050, Samples(100, 0));
    // Byte 34 of the plain header is the low byte of the bits per sample, so 16 becomes 8. The
    // rest of the file stays as it was, and this field alone makes it an 8-bit WAV.
    eightBit[34] = 8;
    WriteFile(dir.File("8bit.wav"), eightBit);
    auto path = [&](const char* name) { return QString::fromStdString(dir.File(name)); };

    // An 8-bit WAV: the encoder's own reason, with the error icon and the application title.
    real.Start(&window, AdxEncdCommand(path("8bit.wav"), path("a.adx"), {}));
    // Start returns while the encoder is still at work, so the message has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return !ui.messages.empty(); }));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The text is the encoder's own output, which begins with its name; the line break at its end
    // is cut off for the message box.
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("adxencd: "))) << ui.messages[0].text.toStdString();
    EXPECT_FALSE(ui.messages[0].text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(ui.messages[0].title, QString::fromLatin1(kAppTitle));
    EXPECT_TRUE(ui.messages[0].onUiThread);
    EXPECT_FALSE(Exists(dir.File("a.adx")));

    // A good one: the file, and no message.
    real.Start(&window, AdxEncdCommand(path("good.wav"), path("b.adx"), {}));
    // Silence proves something only after the program has ended. The test waits for that, then
    // runs the queued events, where an unwanted message would turn up.
    WaitForCompanions();
    QApplication::processEvents();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(Exists(dir.File("b.adx")));

    // A program that cannot be started.
    real.Start(&window, ExternalCommand{QStringLiteral("mirelant-no-such-companion"), {}, QString()});
    // A program that never ran has no output to quote, so the message is made from its name
    // instead.
    ASSERT_TRUE(WaitFor([&] { return ui.messages.size() == 2; }));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Não foi possível iniciar mirelant-no-such-companion."));

    // A failure after the window has closed shows nothing.
    {
        // The inner scope destroys the window right after the start, so the failure comes back to
        // a parent that no longer exists and must be dropped. The count stays at the two messages
        // from before.
        QWidget gone;
        real.Start(&gone, AdxEncdCommand(path("8bit.wav"), path("c.adx"), {}));
    }
    WaitForCompanions();
    QApplication::processEvents();
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(ConverterWindow, FilterLabelsAreShownAsGiven) {
    // Each label and pattern pair becomes one Qt filter, "label (pattern)". The label is kept
    // whole even when it already ends in the pattern, which is why (*.wav) appears twice.
    EXPECT_EQ(ToQtNameFilters(QStringLiteral("Arquivo no formato PCM (*.wav)|*.wav|Arquivo no formato MP3 (*.mp3)|*.mp3")),
              (QStringList{QStringLiteral("Arquivo no formato PCM (*.wav) (*.wav)"),
                           QStringLiteral("Arquivo no formato MP3 (*.mp3) (*.mp3)")}));
    // Several patterns are separated by ";" on the way in and by spaces for Qt. The closing "|"
    // adds no empty filter.
    EXPECT_EQ(ToQtNameFilters(QStringLiteral("Sons|*.wav;*.adx|")), QStringList{QStringLiteral("Sons (*.wav *.adx)")});
}

TEST(Companions, TheFailureMessage) {
    const QString p = QStringLiteral("adx2mp3");
    // The flags say whether the program started and whether it was broken off; the exit code and
    // its error output follow. With code 0 the result is empty even if something was printed, so a
    // warning on a successful run shows no message.
    EXPECT_EQ(CompanionFailure(p, true, false, 0, "adx2mp3: warning: short\n"), QString());
    EXPECT_EQ(CompanionFailure(p, true, false, 1, "  adx2mp3: cannot read 'x.adx'\n"), QStringLiteral("adx2mp3: cannot read 'x.adx'"));
    // The program's own words, trimmed, come first; the exit code is named only when it printed
    // nothing.
    EXPECT_EQ(CompanionFailure(p, true, false, 3, ""), QStringLiteral("adx2mp3 terminou com o código de erro 3."));
    // Being broken off counts as a failure even though the exit code is 0, so that flag has to be
    // looked at before the code.
    EXPECT_EQ(CompanionFailure(p, true, true, 0, ""), QStringLiteral("adx2mp3 foi interrompido."));
    EXPECT_EQ(CompanionFailure(p, false, false, 0, ""), QStringLiteral("Não foi possível iniciar adx2mp3."));
}

TEST(ProgramLookup, OnlyBesideTheConverter) {
    // The encoder is built beside the tests, as it is installed beside the converter.
    const QString encoder = LocateProgram(QStringLiteral("adxencd"));
    ASSERT_FALSE(encoder.isEmpty());
    EXPECT_EQ(QFileInfo(encoder).absolutePath(), QCoreApplication::applicationDirPath());
    // A program on the search path is not taken for a companion, nor one where the user stands.
    EXPECT_TRUE(LocateProgram(QStringLiteral("sh")).isEmpty());
    TempDir dir;
    // The probe gets a script's first line and execute permission, so being unfit to run can't be
    // the reason it isn't found.
    WriteFile(dir.File("mirelant-lookup-probe"), Bytes{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'});
    ::chmod(dir.File("mirelant-lookup-probe").c_str(), 0755);
    // The current folder belongs to the whole process. It is put back at the end, before the
    // temporary folder is destroyed and before other tests run.
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(dir.Path()));
    EXPECT_TRUE(LocateProgram(QStringLiteral("mirelant-lookup-probe")).isEmpty());
    QDir::setCurrent(oldCurrent);
}
