// The media viewer: pictures drawn from the bitmap cache with the window fitted to them,
// sounds played at once, texts listed, exports, unknown sub-files, hiding instead of closing.
// Set VANTREL_GRAB_DIR to a folder to keep offscreen grabs of the window there.
#include <algorithm>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>

#include "media/adx_decoder.h"
#include "media/ces_codec.h"
#include "media/gui/bitmap_draw.h"
#include "media/gui/frm_pic_vantrel.h"
#include "media/media_pack.h"
#include "media/wav_player.h"
#include "platform/temp_folder.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"
#include "tests/support/list_rows.h"
#include "tests/support/scripted_ui.h"
#include "uikit/window_place.h"
#include "workbench/archive_list.h"
#include "workbench/gui/frm_afsvantrel.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

class RecordingOutput final : public SoundOutput {
public:
    std::vector<PcmFormat> opened;
    std::vector<Bytes> played;
    bool Open(const PcmFormat& f) override {
        opened.push_back(f);
        return true;
    }
    bool Write(const std::uint8_t* samples, std::int64_t length) override {
        played.emplace_back(samples, samples + length);
        return true;
    }
    void Close() override {}
};

// A private temporary folder, scripted dialogs, a recording sound output and the viewer.
struct Viewer {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    ScriptedUi ui;
    RecordingOutput sound;
    std::unique_ptr<frmPICVantrel> form;

    // `shown` false leaves the window hidden, as it is until the main window first shows it.
    explicit Viewer(bool shown = true) {
        SetSoundOutput(&sound);
        form = std::make_unique<frmPICVantrel>();
        if (shown) form->show();
    }
    ~Viewer() {
        form->bUnloadByMainForm = true;
        form->close();
        form.reset();
        SetSoundOutput(nullptr);
    }
    // An archive of the given sub-files; their absolute offsets in `offsets`.
    std::string Archive(const std::vector<std::pair<std::string, Bytes>>& files, const std::string& name = "MEDIA.AFS") {
        AfsBuilder b;
        for (const auto& [n, data] : files) b.Add(n, data);
        const Bytes bytes = b.Build();
        offsets.clear();
        for (std::size_t i = 0; i < files.size(); ++i) offsets.push_back(ReadUInt32LE(bytes, 8 + 8 * static_cast<std::int64_t>(i)));
        WriteFile(dir.File(name), bytes);
        return dir.File(name);
    }
    bool Open(const std::string& archive, std::size_t i, const QString& title = QStringLiteral("AFS File\\0012.bin")) {
        return form->OpenMedia(title, QString::fromStdString(archive), offsets[i]);
    }
    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < form->cbSubFileList->count(); ++i) out << form->cbSubFileList->itemText(i);
        return out;
    }
    QStringList Rows() const {
        QStringList out;
        for (int i = 0; i < form->lvwTextEditor->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* r = form->lvwTextEditor->topLevelItem(i);
            out << r->text(0) + QLatin1Char('|') + r->text(1) + QLatin1Char('|') + r->text(2);
        }
        return out;
    }
    // Chooses entry i as the user does.
    void Choose(int i) {
        form->cbSubFileList->setCurrentIndex(i);
        emit form->cbSubFileList->activated(i);
    }
    void Grab(const char* name) {
        const char* folder = std::getenv("VANTREL_GRAB_DIR");
        if (folder == nullptr || *folder == '\0') return;
        const QImage shot = form->grab().toImage();
        // Also four times as large, pixel for pixel, to look at single rows.
        const QString path = QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name);
        shot.save(path + QStringLiteral(".png"));
        shot.scaled(shot.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(path + QStringLiteral("_x4.png"));
    }
    std::vector<std::int64_t> offsets;
};

// A picture whose every pixel differs from its neighbours.
PictureDesc Pic(int w, int h, int colours, bool swizzled, std::uint8_t seed) {
    return TestPicture(w, h, colours, swizzled, seed);
}

// True when the viewer shows exactly the picture: size, colours and orientation. A picture
// narrower than the window's smallest width leaves the background to its right.
::testing::AssertionResult ShowsPicture(const frmPICVantrel& form, const PictureDesc& p) {
    const QImage& s = form.picViewer->Surface();
    const int width = std::max<int>(p.width, form.minimumWidth());
    if (form.picViewer->size() != QSize(width, p.height))
        return ::testing::AssertionFailure() << "viewer is " << form.picViewer->width() << "x" << form.picViewer->height();
    const QRgb background = form.picViewer->palette().color(QPalette::Window).rgb();
    for (int x = p.width; x < width; ++x)
        if (s.pixel(x, 0) != background) return ::testing::AssertionFailure() << "column " << x << " is not background";
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = p.image[static_cast<std::size_t>(y * p.width + x)];
            const QRgb want = qRgb(p.palette[4 * i], p.palette[4 * i + 1], p.palette[4 * i + 2]);
            if (s.pixel(x, y) != want)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << s.pixel(x, y)
                                                     << " instead of " << want;
        }
    return ::testing::AssertionSuccess();
}

// The window size that fits a w × h picture, given the window and viewer sizes before any.
QSize Fitted(const frmPICVantrel& form, QSize windowBefore, QSize viewerBefore, int w, int h) {
    QSize size = windowBefore + (QSize(w, h) - viewerBefore);
    size.setWidth(std::max(size.width(), form.minimumWidth()));
    return size;
}

}  // namespace

TEST(Viewer, NamedPictureListShowsPictureZeroAndFitsTheWindow) {
    Viewer v;
    const PictureDesc pics[] = {Pic(128, 64, 16, false, 1), Pic(160, 48, 256, false, 2), Pic(96, 32, 256, true, 3)};
    const std::string archive = v.Archive({{"pics.bin", NamedList200({{"GRASS", Picture10300(pics[0])},
                                                                      {"SIXTEEN_CHARS_XX", Picture10300(pics[1])},
                                                                      {"", Picture10300(pics[2])}})}});
    const QSize windowBefore = v.form->size();
    const QSize viewerBefore = v.form->picViewer->size();
    ASSERT_TRUE(v.Open(archive, 0, QStringLiteral("AFS File\\pics.bin")));
    EXPECT_EQ(v.form->windowTitle(), "AFS File\\pics.bin");
    EXPECT_EQ(v.form->MediaKind(), 1);
    EXPECT_EQ(v.Entries(), (QStringList{"0 - GRASS", "1 - SIXTEEN_CHARS_XX", "2 - "}));
    EXPECT_EQ(v.form->cbSubFileList->currentIndex(), 0);
    EXPECT_EQ(v.form->MnuFileExp->text(), "Export BMP...");
    EXPECT_TRUE(v.form->picViewer->isVisible());
    EXPECT_FALSE(v.form->lvwTextEditor->isVisible());
    EXPECT_TRUE(ShowsPicture(*v.form, pics[0]));
    EXPECT_EQ(v.form->size(), Fitted(*v.form, windowBefore, viewerBefore, 128, 64));

    // The cache is named after the archive's file name, the offset and the picture's number.
    const std::string cache = GetTempFolder() + "PIC_AFSVANTRELMEDIA.AFS" + std::to_string(v.offsets[0]) + "0";
    EXPECT_EQ(v.form->CacheFile(0), cache);
    EXPECT_TRUE(FileExists(cache));

    for (int i : {1, 2, 0}) {
        v.Choose(i);
        EXPECT_TRUE(ShowsPicture(*v.form, pics[i])) << "picture " << i;
        EXPECT_EQ(v.form->size(), Fitted(*v.form, windowBefore, viewerBefore, pics[i].width, pics[i].height));
    }
}

TEST(Viewer, APictureOpenedBeforeTheWindowIsShownFitsItOnceShown) {
    // The main window opens the sub-file first and shows the viewer only when that succeeded.
    Viewer v(false);
    // Wider than the window's title needs, so that the picture alone decides the width.
    const PictureDesc pic = Pic(320, 48, 256, false, 7);
    const std::string archive = v.Archive({{"p.bin", Picture10300(pic)}});
    ASSERT_TRUE(v.Open(archive, 0));
    v.form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(v.form->picViewer->size(), QSize(320, 48));
    EXPECT_TRUE(ShowsPicture(*v.form, pic));
}

TEST(Viewer, OpensBesideItsOwnerOnTheScreenAndWideEnoughForItsTitle) {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 500, 300);
    owner.show();
    struct Case {
        const char* title;
        int width, height;  // of the picture
    };
    const Case cases[] = {
        {"AFS File\\0012.bin", 16, 8},                                   // a tiny flag, a short title
        {"/a/rather/long/folder/of/the/game/DATA\\ALL_FLAGS.bin", 16, 8},  // a title longer than the picture
        {"AFS File\\big.bin", 256, 2 * screen.height()},                 // taller than the screen
    };
    for (const Case& c : cases) {
        auto* viewer = new frmPICVantrel(&owner);
        AfsBuilder b;
        b.Add("p.bin", Picture10300(Pic(c.width, c.height, 16, false, 3)));
        const Bytes archive = b.Build();
        WriteFile(dir.File("M.AFS"), archive);
        ASSERT_TRUE(viewer->OpenMedia(QString::fromLatin1(c.title), QString::fromStdString(dir.File("M.AFS")),
                                      ReadUInt32LE(archive, 8)));
        viewer->show();
        QCoreApplication::processEvents();
        const QRect frame = viewer->frameGeometry();
        EXPECT_GE(viewer->width(), TitleBarWidth(viewer, viewer->windowTitle())) << c.title;
        // Beside the owner's right edge where the screen has room, else over its right part.
        const QRect o = owner.frameGeometry();
        const bool room = o.right() + frame.width() <= screen.right();
        EXPECT_EQ(frame.left(), room ? o.right() + 1 : std::max(screen.left(), o.right() + 1 - frame.width())) << c.title;
        // Its top on the owner's, unless that would take it off the bottom of the screen.
        const bool fits = frame.height() <= screen.bottom() - owner.frameGeometry().top();
        EXPECT_EQ(frame.top(), fits ? owner.frameGeometry().top() : screen.top()) << c.title;
        EXPECT_LE(frame.right(), screen.right()) << c.title;
        EXPECT_GE(frame.left(), screen.left()) << c.title;
        EXPECT_GE(frame.top(), screen.top()) << c.title;
        viewer->bUnloadByMainForm = true;
        viewer->close();
        delete viewer;
    }
}

TEST(Viewer, PicturesComeFromTheCacheUntilItIsSwept) {
    Viewer v;
    const PictureDesc a = Pic(64, 32, 256, false, 4), b = Pic(80, 40, 16, false, 5);
    const std::string archive = v.Archive({{"two.bin", List10600({RawPicture(a), RawPicture(b)})}});
    ASSERT_TRUE(v.Open(archive, 0));
    v.Choose(1);
    ASSERT_TRUE(ShowsPicture(*v.form, b));
    // Picture 1's bitmap put in the place of picture 0's: choosing 0 again draws the cache file.
    WriteFile(v.form->CacheFile(0), ReadFile(v.form->CacheFile(1)));
    v.Choose(0);
    EXPECT_TRUE(ShowsPicture(*v.form, b));
    // Opening the same sub-file again still uses the cache.
    ASSERT_TRUE(v.Open(archive, 0));
    EXPECT_TRUE(ShowsPicture(*v.form, b));

    // The sweep removes every cache file and the pack's inflated container; the picture is then
    // decoded anew.
    const std::string inflated = GetTempFolder() + "AFS10600" + std::to_string(v.offsets[0]) + "_TMP";
    EXPECT_TRUE(FileExists(inflated));
    WriteFile(GetTempFolder() + "PIC_AFSVANTRELOTHER.AFS20480", Pattern(10));
    WriteFile(GetTempFolder() + "keep.bin", Pattern(10));
    v.form->DeleteTemporaryFile();
    EXPECT_FALSE(FileExists(v.form->CacheFile(0)));
    EXPECT_FALSE(FileExists(v.form->CacheFile(1)));
    EXPECT_FALSE(FileExists(GetTempFolder() + "PIC_AFSVANTRELOTHER.AFS20480"));
    EXPECT_FALSE(FileExists(inflated));
    EXPECT_TRUE(FileExists(GetTempFolder() + "keep.bin"));
    ASSERT_TRUE(v.Open(archive, 0));
    EXPECT_TRUE(ShowsPicture(*v.form, a));
}

TEST(Viewer, SoundsPlayAtOnce) {
    Viewer v;
    AdxStreamOptions stereo;
    stereo.channels = 2;
    stereo.sampleRate = 32000;
    const Bytes adx = EncodeAdx(TestTone(1, 3000, 22050), AdxStreamOptions{});
    const Bytes packed = EncodeAdx(TestTone(2, 2000, 32000), stereo);
    CesSoundDesc ces;
    for (int k = 0; k < 6; ++k) {
        std::array<std::uint8_t, 28> nibbles{};
        for (int n = 0; n < 28; ++n) nibbles[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>((n * 3 + k) & 15);
        ces.left.push_back(MakeCesBlock(0x14, 0, nibbles));
        ces.right.push_back(MakeCesBlock(0x23, 0, nibbles));
    }
    const std::string archive = v.Archive({{"a.adx", adx}, {"b.bin", SoundContainer10700(packed)},
                                           {"c.bin", SoundContainer10C00(BuildCesSound(ces))}});
    const struct {
        std::size_t sub;
        std::int32_t kind;
        std::int16_t channels;
        std::int32_t rate;
    } cases[] = {{0, 2, 1, 22050}, {1, 2, 2, 32000}, {2, 5, 2, 24000}};
    for (const auto& c : cases) {
        const std::size_t before = v.sound.played.size();
        ASSERT_TRUE(v.Open(archive, c.sub)) << c.sub;
        EXPECT_EQ(v.form->MediaKind(), c.kind);
        EXPECT_EQ(v.Entries(), QStringList{"0 - "});
        EXPECT_EQ(v.form->MnuFileExp->text(), "Export WAV...");
        EXPECT_FALSE(v.form->picViewer->isVisible());
        EXPECT_FALSE(v.form->lvwTextEditor->isVisible());
        ASSERT_EQ(v.sound.played.size(), before + 1) << c.sub;
        EXPECT_EQ(v.sound.opened.back().nChannels, c.channels);
        EXPECT_EQ(v.sound.opened.back().lSampleRate, c.rate);
        // What plays is the decoder's image without its header.
        std::int64_t position = 0;
        clsMediaPack pack;
        pack.LoadInfo(archive, v.offsets[c.sub]);
        const std::string file = pack.ExtractFileInfo(0, position);
        Bytes wav;
        ASSERT_GT(c.kind == 2 ? DecodeAdxToWav(file, position, wav) : DecodeCesToWav(file, position, wav), 44);
        EXPECT_EQ(v.sound.played.back(), Bytes(wav.begin() + 44, wav.end()));
    }
    // Choosing the only entry again plays it again.
    v.Choose(0);
    EXPECT_EQ(v.sound.played.size(), 4u);
    // A stream the pack recognises but the decoder refuses (no channels) plays nothing.
    Bytes silent = adx;
    silent[7] = 0;
    const std::string other = v.Archive({{"s.adx", silent}}, "SILENT.AFS");
    ASSERT_TRUE(v.Open(other, 0));
    EXPECT_EQ(v.sound.played.size(), 4u);
}

TEST(Viewer, TextsAreListedAndNotExported) {
    Viewer v;
    const Bytes stadiums = TextContainer({{"Camp Nou", 16}, {"San Siro"}, {"caf\xE9"}}, 2);
    const Bytes first = TextContainer({{"Rossi"}, {"Bianchi"}});
    const Bytes second = TextContainer({{"Verdi", 12}});
    const std::string archive = v.Archive({{"t.bin", stadiums}, {"l.bin", TextList600({first, second}, 1)},
                                           {"z.bin", TextList10600({first, second})}});
    const QSize windowBefore = v.form->size();
    ASSERT_TRUE(v.Open(archive, 0));
    EXPECT_EQ(v.form->MediaKind(), 4);
    EXPECT_EQ(v.Entries(), QStringList{"0 - "});
    EXPECT_EQ(v.Rows(), (QStringList{"0|Camp Nou|16", "1|San Siro|12", "2|caf\u00E9|8"}));
    EXPECT_TRUE(v.form->lvwTextEditor->isVisible());
    EXPECT_FALSE(v.form->picViewer->isVisible());
    EXPECT_EQ(v.form->size(), windowBefore);
    EXPECT_EQ(v.form->MnuFileExp->text(), "Export...");
    EXPECT_FALSE(v.form->MnuFileExp->isEnabled());
    v.form->MnuFileExp->trigger();
    EXPECT_TRUE(v.ui.saveInitialNames.isEmpty());

    for (std::size_t sub : {1u, 2u}) {
        ASSERT_TRUE(v.Open(archive, sub)) << sub;
        EXPECT_EQ(v.form->MediaKind(), 3);
        EXPECT_EQ(v.Entries(), (QStringList{"0 - ", "1 - "}));
        EXPECT_EQ(v.Rows(), (QStringList{"0|Rossi|8", "1|Bianchi|8"}));
        v.Choose(1);
        EXPECT_EQ(v.Rows(), QStringList{"0|Verdi|12"});
    }
    v.Grab("viewer_texts");

    // A small picture shrinks the window to itself; texts shown after it get the window's
    // designed size back, so the list stays readable.
    const std::string mixed = v.Archive({{"flag.bin", Picture10300(Pic(48, 32, 16, false, 6))}, {"t.bin", stadiums}}, "MIXED.AFS");
    ASSERT_TRUE(v.Open(mixed, 0));
    ASSERT_LT(v.form->height(), windowBefore.height());
    ASSERT_TRUE(v.Open(mixed, 1));
    EXPECT_GE(v.form->width(), windowBefore.width());
    EXPECT_GE(v.form->height(), windowBefore.height());
}

// Opened with where the archive ends (an archive inside a disc image ends at its extent's
// end), the viewer reads nothing past it: a text whose field runs past the end shows only what
// lies before it, as in the archive cut there.
TEST(Viewer, ReadsNothingPastTheEndItIsGiven) {
    Viewer v;
    const Bytes texts = TextContainer({{"Rossi"}, {"ABCDEFGHIJKLMNOPQRST", 20}});
    const std::string archive = v.Archive({{"t.bin", texts}});
    const qint64 end = static_cast<qint64>(v.offsets[0] + texts.size() - 8);
    ASSERT_TRUE(v.form->OpenMedia(QStringLiteral("AFS File\\t.bin"), QString::fromStdString(archive), v.offsets[0], end));
    EXPECT_EQ(v.Rows(), (QStringList{"0|Rossi|8", "1|ABCDEFGHIJKL|20"}));
    ASSERT_TRUE(v.Open(archive, 0));
    EXPECT_EQ(v.Rows(), (QStringList{"0|Rossi|8", "1|ABCDEFGHIJKLMNOPQRST|20"}));
}

TEST(Viewer, UnknownOrEmptySubFilesShowNothing) {
    Viewer v;
    const PictureDesc p = Pic(64, 32, 16, false, 6);
    Bytes unknown(64, 0);
    WriteUInt32LE(unknown, 0, 0x10D00);
    const std::string archive = v.Archive({{"p.bin", Picture10300(p)}, {"u.bin", unknown}, {"t.bin", TextContainer({{"A"}})}});
    ASSERT_TRUE(v.Open(archive, 0));
    EXPECT_FALSE(v.Open(archive, 1, QStringLiteral("AFS File\\u.bin")));
    EXPECT_EQ(v.form->windowTitle(), "AFS File\\u.bin");
    EXPECT_EQ(v.form->MediaKind(), 0);
    EXPECT_EQ(v.form->cbSubFileList->count(), 0);
    EXPECT_FALSE(v.form->picViewer->isVisible());
    EXPECT_FALSE(v.form->lvwTextEditor->isVisible());
    EXPECT_EQ(v.form->MnuFileExp->text(), "&Export...");
    EXPECT_FALSE(v.form->MnuFileExp->isEnabled());
    // A list emptied after a text container was listed.
    ASSERT_TRUE(v.Open(archive, 2));
    EXPECT_FALSE(v.Open(archive, 1));
    EXPECT_EQ(v.form->lvwTextEditor->topLevelItemCount(), 0);
    // A list of picture lists none of which loads: pictures, but none to show or export.
    Bytes damaged(64, 0);
    WriteUInt32LE(damaged, 0, 0x10600);
    const std::string lists = v.Archive({{"e.bin", List600({damaged})}}, "EMPTY.AFS");
    ASSERT_TRUE(v.Open(lists, 0));
    EXPECT_EQ(v.form->MediaKind(), 1);
    EXPECT_EQ(v.form->cbSubFileList->count(), 0);
    EXPECT_EQ(v.form->MnuFileExp->text(), "Export BMP...");
    EXPECT_FALSE(v.form->MnuFileExp->isEnabled());
}

TEST(Viewer, ExportsPicturesAndSounds) {
    Viewer v;
    const PictureDesc p = Pic(64, 32, 256, true, 7);
    const Bytes adx = EncodeAdx(TestTone(1, 1000, 22050), AdxStreamOptions{});
    const std::string archive = v.Archive({{"0012.bin", NamedList200({{"A", Picture10300(p)}, {"B", Picture10300(p)}})},
                                           {"voice.adx", adx}});
    const Bytes archiveBytes = ReadFile(archive);

    ASSERT_TRUE(v.Open(archive, 0, QStringLiteral("AFS File\\0012.bin")));
    v.Choose(1);
    v.ui.saveAnswers = {QString::fromStdString(v.dir.File("out.bmp"))};
    v.form->MnuFileExp->trigger();
    EXPECT_EQ(v.ui.saveInitialNames, QStringList{"0012.bin_1"});
    EXPECT_EQ(v.ui.saveFilters, QStringList{"Bitmap file (*.bmp)|*.bmp|PNG file (*.png)|*.png|"});
    EXPECT_EQ(v.ui.MessageTexts(), QStringList{"File Exported!"});
    EXPECT_EQ(v.ui.messages.back().icon, MsgIcon::Plain);
    EXPECT_EQ(BitmapImage(ReadFile(v.dir.File("out.bmp"))), p.image);

    // Cancelling ends silently; so does a caption without "\" (the whole caption is proposed).
    v.form->setWindowTitle(QStringLiteral("loose.bin"));
    v.form->MnuFileExp->trigger();
    EXPECT_EQ(v.ui.saveInitialNames.back(), "loose.bin_1");
    EXPECT_EQ(v.ui.messages.size(), 1u);
    // A sub-file name that is a path is proposed as a plain file name.
    for (const auto& [title, proposed] : {std::pair{"AFS File\\../../up/x.bin", "______up_x.bin_1"},
                                          std::pair{"AFS File\\sub\\x:y", "sub_x_y_1"}}) {
        v.form->setWindowTitle(QString::fromUtf8(title));
        v.form->MnuFileExp->trigger();
        EXPECT_EQ(v.ui.saveInitialNames.back(), QString::fromUtf8(proposed)) << title;
    }

    // The second file type: a name ending in ".png" gives a PNG file of the same picture.
    v.ui.saveAnswers = {QString::fromStdString(v.dir.File("out.png"))};
    v.form->MnuFileExp->trigger();
    EXPECT_EQ(v.ui.MessageTexts().back(), "File Exported!");
    const Bytes png = ReadFile(v.dir.File("out.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

    ASSERT_TRUE(v.Open(archive, 1, QStringLiteral("AFS File\\voice.adx")));
    Bytes wav;
    const std::int32_t length = DecodeAdxToWav(archive, v.offsets[1], wav);
    ASSERT_GT(length, 44);
    v.ui.saveAnswers = {QString::fromStdString(v.dir.File("voice.wav"))};
    v.form->MnuFileExp->trigger();
    EXPECT_EQ(v.ui.saveInitialNames.back(), "voice.adx_0");
    EXPECT_EQ(v.ui.saveFilters.back(), "Wave file (*.wav)|*.wav|");
    EXPECT_EQ(v.ui.MessageTexts().back(), "File Exported!");
    EXPECT_EQ(v.ui.messages.back().icon, MsgIcon::Plain);
    EXPECT_EQ(ReadFile(v.dir.File("voice.wav")), Bytes(wav.begin(), wav.begin() + length));

    // A file that cannot be created, or the archive itself, is refused with a message and
    // leaves the archive as it was.
    for (const std::string& target : {v.dir.File("no/such/folder/x.wav"), archive}) {
        v.ui.saveAnswers = {QString::fromStdString(target)};
        v.form->MnuFileExp->trigger();
        EXPECT_EQ(v.ui.MessageTexts().back(), "Can't write to file.") << target;
        EXPECT_EQ(v.ui.messages.back().icon, MsgIcon::Critical);
    }
    ASSERT_TRUE(v.Open(archive, 0));
    v.ui.saveAnswers = {QString::fromStdString(archive)};
    v.form->MnuFileExp->trigger();
    EXPECT_EQ(v.ui.MessageTexts().back(), "Can't write to file.");
    EXPECT_EQ(ReadFile(archive), archiveBytes);
}

TEST(Viewer, ClosingHidesAndUnchecksTheMenuItem) {
    TempDir dir;
    TmpdirOverride tmp(dir.Path());
    ScriptedUi ui;
    RecordingOutput sound;
    SetSoundOutput(&sound);
    {
        AfsBuilder b;
        b.Add("a.adx", EncodeAdx(TestTone(1, 500, 22050), AdxStreamOptions{})).Add("p.bin", Picture10300(Pic(64, 32, 16, false, 8)));
        WriteFile(dir.File("x.afs"), b.Build());
        frmPICVantrel* viewer = nullptr;
        WindowFactories f;
        f.viewer = [&](QWidget* owner) { return viewer = new frmPICVantrel(owner); };
        frmAFSVantrel main(f);
        main.show();
        ui.openAnswers = {QString::fromStdString(dir.File("x.afs"))};
        main.MnuFileOpen->trigger();
        auto click = [&](int row) {
            QTest::mouseClick(main.lvwFile->viewport(), Qt::LeftButton, Qt::NoModifier,
                              RowOf(main.lvwFile, row).rect().center());
        };
        click(1);
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowTitle(), "AFS File\\p.bin");
        const std::string cache = viewer->CacheFile(0);
        EXPECT_TRUE(FileExists(cache));

        viewer->close();
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_FALSE(main.MnuFileViewer->isChecked());
        click(0);
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_TRUE(sound.played.empty());
        main.MnuFileViewer->trigger();
        click(0);
        EXPECT_EQ(sound.played.size(), 1u);

        // Opening an archive sweeps the cache; closing the main window unloads the viewer.
        ui.openAnswers = {QString::fromStdString(dir.File("x.afs"))};
        main.MnuFileOpen->trigger();
        EXPECT_FALSE(FileExists(cache));
        click(1);
        EXPECT_TRUE(FileExists(cache));
        main.close();
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_FALSE(FileExists(cache));
    }
    SetSoundOutput(nullptr);
}

TEST(Viewer, ImportsAPictureAndShowsItAtOnce) {
    // Through the main window, which owns the archive: the new picture goes into the sub-file in
    // place and the viewer shows it, still at its entry; one that outgrows the reserved space
    // offers the Modify Reserved Space window and changes nothing.
    TempDir dir;
    TmpdirOverride tmp(dir.Path());
    ScriptedUi ui;
    const auto flags = [](std::uint8_t seed) {
        PictureDesc second = Pic(32, 16, 16, true, 0);
        second.image = TestImage(32, 16, 16, seed);
        return std::pair{NamedList200({{"SPAIN", Picture10300(Pic(32, 16, 16, true, 5))}, {"FRANCE", Picture10300(second)}}), second};
    };
    PictureDesc flat = Pic(64, 64, 256, false, 0);
    std::fill(flat.image.begin(), flat.image.end(), 0);
    AfsBuilder b;
    b.Add("flags.bin", flags(1).first).Add("flat.bin", Picture10300(flat));
    WriteFile(dir.File("x.afs"), b.Build());
    // The pictures to import, as the export writes them.
    const auto png = [&](const Bytes& container, int k, const std::string& name) {
        WriteFile(dir.File("src.bin"), container);
        clsMediaPack pack;
        EXPECT_EQ(pack.LoadInfo(dir.File("src.bin"), 0), kMediaPictures);
        EXPECT_TRUE(pack.SavePicture(k, dir.File(name)));
        pack.DeleteTemporaryFile();
        return QString::fromStdString(dir.File(name));
    };
    const auto [edited, wanted] = flags(2);
    const QString editedPng = png(edited, 1, "edited.png");
    const QString noisePng = png(Picture10300(Pic(64, 64, 256, false, 3)), 0, "noise.png");

    frmPICVantrel* viewer = nullptr;
    WindowFactories f;
    f.viewer = [&](QWidget* owner) { return viewer = new frmPICVantrel(owner); };
    f.modify = [](QWidget*) -> ModifyWindowHook* { return nullptr; };
    frmAFSVantrel main(f);
    main.show();
    ui.openAnswers = {QString::fromStdString(dir.File("x.afs"))};
    main.MnuFileOpen->trigger();
    const auto click = [&](int row) {
        QTest::mouseClick(main.lvwFile->viewport(), Qt::LeftButton, Qt::NoModifier,
                          RowOf(main.lvwFile, row).rect().center());
    };
    click(0);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->MnuFileImp->isEnabled());
    viewer->cbSubFileList->setCurrentIndex(1);
    emit viewer->cbSubFileList->activated(1);
    ui.openAnswers = {editedPng};
    viewer->MnuFileImp->trigger();
    // Both picture types at once, then each of the types the export offers.
    EXPECT_EQ(ui.openFilters.back(), "Picture file (*.bmp, *.png)|*.bmp;*.png|Bitmap file (*.bmp)|*.bmp|PNG file (*.png)|*.png|");
    EXPECT_EQ(ui.MessageTexts().back(), "File Imported!");
    EXPECT_EQ(viewer->cbSubFileList->currentIndex(), 1);
    EXPECT_TRUE(ShowsPicture(*viewer, wanted));

    const Bytes before = ReadFile(dir.File("x.afs"));
    click(1);
    ui.openAnswers = {noisePng};
    ui.questionAnswers = {false};
    viewer->MnuFileImp->trigger();
    ASSERT_FALSE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.questions.back().startsWith("Not enough room!")) << ui.questions.back().toStdString();
    EXPECT_TRUE(ui.questions.back().contains("the sub-file has room for 2048.")) << ui.questions.back().toStdString();
    EXPECT_TRUE(ui.questions.back().endsWith("Open the Modify Reserved Space window?"));
    EXPECT_EQ(ReadFile(dir.File("x.afs")), before);
    EXPECT_TRUE(ShowsPicture(*viewer, flat));
    main.close();
}

TEST(Viewer, GrabsOfPictures) {
    Viewer v;
    // A 16-colour picture: a black square in the top-left corner, vertical colour bars above,
    // horizontal bands below; and a 256-colour swizzled picture: a white square top-left over a
    // diagonal ramp.
    PictureDesc bars;
    bars.width = 128;
    bars.height = 64;
    bars.colours = 16;
    bars.image.resize(128 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            bars.image[static_cast<std::size_t>(y * 128 + x)] =
                static_cast<std::uint8_t>(x < 12 && y < 12 ? 0 : y < 32 ? 1 + (x / 8) % 15 : 1 + (y / 4) % 15);
    const std::uint8_t rainbow[16][3] = {{0, 0, 0},     {255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {128, 255, 0},
                                         {0, 255, 0},   {0, 255, 128}, {0, 255, 255}, {0, 128, 255}, {0, 0, 255},
                                         {128, 0, 255}, {255, 0, 255}, {255, 0, 128}, {128, 128, 128}, {192, 192, 192},
                                         {255, 255, 255}};
    for (const auto& c : rainbow) bars.palette.insert(bars.palette.end(), {c[0], c[1], c[2], 0x80});
    PictureDesc ramp;
    ramp.width = 128;
    ramp.height = 64;
    ramp.colours = 256;
    ramp.swizzled = true;
    ramp.image.resize(128 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ramp.image[static_cast<std::size_t>(y * 128 + x)] = static_cast<std::uint8_t>(x < 12 && y < 12 ? 255 : (x + 2 * y) % 255);
    for (int i = 0; i < 256; ++i)
        ramp.palette.insert(ramp.palette.end(), {static_cast<std::uint8_t>(i == 255 ? 255 : i), static_cast<std::uint8_t>(i == 255 ? 255 : 0),
                                                 static_cast<std::uint8_t>(i == 255 ? 255 : 255 - i), 0x80});
    const std::string archive = v.Archive({{"bars.bin", Picture10300(bars)}, {"ramp.bin", Picture10300(ramp)}});
    ASSERT_TRUE(v.Open(archive, 0, QStringLiteral("AFS File\\bars.bin")));
    EXPECT_TRUE(ShowsPicture(*v.form, bars));
    v.Grab("viewer_16_colours");
    ASSERT_TRUE(v.Open(archive, 1, QStringLiteral("AFS File\\ramp.bin")));
    EXPECT_TRUE(ShowsPicture(*v.form, ramp));
    v.Grab("viewer_256_swizzled");
    // A picture narrower than the list and the menu.
    const PictureDesc flag = FlagPicture(48, 32, 0x0055A4, 0xFFFFFF, 0xEF4135, true);
    const std::string flags = v.Archive({{"flags.bin", NamedList200({{"FRANCE", Picture10300(flag)}})}}, "FLAGS.AFS");
    ASSERT_TRUE(v.Open(flags, 0, QStringLiteral("AFS File\\flags.bin")));
    // The window keeps a width at which the list and the menu stay readable.
    EXPECT_TRUE(ShowsPicture(*v.form, flag));
    EXPECT_GE(v.form->width(), v.form->cbSubFileList->fontMetrics().horizontalAdvance(QStringLiteral("0 - FRANCE")) + 24);
    v.Grab("viewer_small_picture");
}
