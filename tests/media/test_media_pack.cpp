// The media pack: recognising sub-files by their first bytes and forwarding to the current
// handler, including after failed loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include "media/adx_decoder.h"
#include "media/ces_codec.h"
#include "media/media_pack.h"
#include "media/txt_400.h"
#include "platform/temp_folder.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "testkit/container_builder.h"
#include "testkit/picture_builder.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// The order of the members matters: tmp is built from dir.Path(), so dir has to be declared first.
// Destruction runs in reverse, so the override ends while the folder object still exists.
struct Sandbox {
    TempDir dir;
    TmpdirOverride tmp{dir.Path()};
    // The default name is shared, so a second call without a name reuses the path of the first.
    // The result of the write is not checked here; a failed write shows up only in the test that
    // reads the path.
    std::string Write(const Bytes& b, const std::string& name = "f.bin") {
        WriteFile(dir.File(name), b);
        return dir.File(name);
    }
};

// The tag goes into the first four bytes in little-endian order and the rest stays zero: 0x10300
// becomes 00 03 01 00. A small size gives data that ends inside the header.
Bytes Le32(std::uint32_t tag, std::size_t size = 64) {
    Bytes b(size, 0);
    WriteUInt32LE(b, 0, tag);
    return b;
}

// A short encoded tone.
Bytes Adx(int channels, std::int32_t rate, std::int64_t samples) { return TestToneAdx(channels, rate, samples); }

}  // namespace

TEST(DetectMediaKind, RecognisesEveryTag) {
    Sandbox s;
    Bytes textDiffers = TextContainer({{"A"}});
    // The words at 4 and 8 are equal in a built text container. Raising the second by one leaves
    // the tag intact, so only the comparison of the two words can reject it.
    WriteUInt32LE(textDiffers, 8, ReadUInt32LE(textDiffers, 4) + 1);
    Bytes adxBadSignature = Adx(1, 8000, 10);
    adxBadSignature[0x1E] = '[';
    Bytes adxSignatureBeforeFile = Adx(1, 8000, 10);
    // The offset at byte 2 is signed and big-endian. This copy and the next keep their signature
    // bytes and change only where the header says they are, -40 here and 0x7FF0 (32752) below.
    WriteInt16BE(adxSignatureBeforeFile, 2, -40);
    Bytes adxSignaturePastEnd = Adx(1, 8000, 10);
    WriteInt16BE(adxSignaturePastEnd, 2, 0x7FF0);
    // The 0x400 tag alone is not enough: the words at 4 and 8 must be there and agree. All zeros
    // pass because 0 equals 0, while ten bytes stop in the middle of the second word. For 0x600
    // the four tag bytes suffice.
    const struct {
        const char* what;
        Bytes data;
        MediaFormat expected;
    } cases[] = {
        {"0x200", Bytes{0x00, 0x02, 0x00, 0x00, 0, 0}, MediaFormat::Pic200},
        {"0x600", Le32(0x600), MediaFormat::Pic600},
        {"0x10300", Le32(0x10300), MediaFormat::Pic10300},
        {"0x10500", Le32(0x10500), MediaFormat::Pic10500},
        {"0x10600", Le32(0x10600), MediaFormat::Pic10600},
        {"0x10700", Bytes{0x00, 0x07, 0x01, 0x00, 0, 0}, MediaFormat::Snd10700},
        {"0x10C00", Le32(0x10C00), MediaFormat::Snd10C00},
        {"0x400 equal", TextContainer({{"A"}}), MediaFormat::Txt400},
        {"0x400 zeros", Le32(0x400), MediaFormat::Txt400},
        {"0x400 differing", textDiffers, MediaFormat::None},
        {"0x400 cut short", Le32(0x400, 10), MediaFormat::None},
        {"ADX", Adx(2, 48000, 64), MediaFormat::SndAdx},
        {"ADX bad signature", adxBadSignature, MediaFormat::None},
        {"ADX signature before the file", adxSignatureBeforeFile, MediaFormat::None},
        {"ADX signature past the end", adxSignaturePastEnd, MediaFormat::None},
        {"0x10D00", Le32(0x10D00), MediaFormat::None},
        {"0x80 0x01", Bytes{0x80, 0x01, 0x00, 0x1C, 0, 0}, MediaFormat::None},
        {"four bytes", Bytes{0x00, 0x06, 0x00, 0x00}, MediaFormat::Pic600},
        {"empty", Bytes{}, MediaFormat::None},
    };
    for (const auto& c : cases) {
        // Behind 3000 bytes that are none of the tags, so that the position is honoured.
        Bytes file(3000, 0x11);
        file.insert(file.end(), c.data.begin(), c.data.end());
        const std::string path = s.Write(file);
        EXPECT_EQ(DetectMediaKind(path, 3000), c.expected) << c.what;
    }
    EXPECT_EQ(DetectMediaKind(s.dir.File("missing"), 0), MediaFormat::None);
    // The file does start with a valid tag, so None here comes from the negative position and not
    // from the data.
    EXPECT_EQ(DetectMediaKind(s.Write(Le32(0x600)), -4), MediaFormat::None);
}

TEST(MediaPack, LoadsSoundsAndTextsThroughTheirHandlers) {
    Sandbox s;
    clsMediaPack pack;
    EXPECT_EQ(pack.GetSubPicCount(), 0);
    // Starting at -1 makes the 0 expected after the ADX load a value the pack must have written.
    std::int64_t offset = -1;
    EXPECT_EQ(pack.ExtractFileInfo(0, offset), "");
    pack.DeleteTemporaryFile();  // nothing current: nothing happens

    const std::string adx = s.Write(Adx(1, 22050, 50), "a.adx");
    ASSERT_EQ(pack.LoadInfo(adx, 0), 2);
    EXPECT_EQ(pack.CurrentFormat(), MediaFormat::SndAdx);
    EXPECT_EQ(pack.GetSubPicCount(), 1);
    EXPECT_EQ(pack.GetSubPicName(0), "");
    // A plain ADX file needs no unpacking, so the answer is the source path itself with the
    // position the sound was loaded from.
    EXPECT_EQ(pack.ExtractFileInfo(0, offset), adx);
    EXPECT_EQ(offset, 0);

    Bytes file(777, 0);
    const Bytes ces = SoundContainer10C00(Pattern(320));
    file.insert(file.end(), ces.begin(), ces.end());
    ASSERT_EQ(pack.LoadInfo(s.Write(file, "c.afs"), 777), 5);
    // The name is made of the tag, the position of the container and a suffix: 10C00 and 777 give
    // AFS10C00777_TMP. The offset answered is 0, not 777, because the inflated sound starts its
    // own file.
    const std::string temp = GetTempFolder() + "AFS10C00777_TMP";
    EXPECT_EQ(pack.ExtractFileInfo(0, offset), temp);
    EXPECT_EQ(offset, 0);
    pack.DeleteTemporaryFile();
    EXPECT_FALSE(FileExists(temp));

    // A text container answers with the strings themselves, not a path.
    ASSERT_EQ(pack.LoadInfo(s.Write(TextContainer({{"Camp Nou", 16}, {"Ajax"}}), "t.bin"), 0), 4);
    EXPECT_EQ(pack.GetSubPicCount(), 2);
    EXPECT_EQ(pack.ExtractFileInfo(0, offset), "Camp Nou");
    // For a text the second argument returns the length of its field, not a position: "Camp Nou"
    // has 8 characters in a field of 16.
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(pack.GetSubPicName(1), "");
}

TEST(MediaPack, CurrentHandlerAfterFailures) {
    Sandbox s;
    clsMediaPack pack;
    ASSERT_EQ(pack.LoadInfo(s.Write(TextContainer({{"One"}, {"Two"}, {"Three"}}), "t.bin"), 0), 4);

    // A file that cannot be opened changes nothing.
    EXPECT_EQ(pack.LoadInfo(s.dir.File("missing"), 0), 0);
    // The load returned 0, yet the earlier handler and its three strings stay available. Callers
    // must go by the return value, since the current format does not tell whether the last load
    // worked.
    EXPECT_EQ(pack.CurrentFormat(), MediaFormat::Txt400);
    EXPECT_EQ(pack.GetSubPicCount(), 3);

    // A recognised container whose handler fails stays current with what it held.
    Bytes emptyText = TextContainer({}, 2);
    // The tag selects the same text handler as before, and a container without entries fails to
    // load. The handler keeps its previous strings, so index 2 still answers "Three".
    EXPECT_EQ(pack.LoadInfo(s.Write(emptyText, "e.bin"), 0), 0);
    EXPECT_EQ(pack.CurrentFormat(), MediaFormat::Txt400);
    EXPECT_EQ(pack.GetSubPicCount(), 3);
    std::int64_t length = 0;
    EXPECT_EQ(pack.ExtractFileInfo(2, length), "Three");

    Bytes corrupt = SoundContainer10700(Adx(1, 8000, 40));
    // Overwriting from byte 40 spares the 32-byte header and the first 8 bytes of the stream. The
    // container is therefore still recognised and the failure comes from inflating it.
    for (std::size_t i = 40; i < corrupt.size(); ++i) corrupt[i] = 0xFF;
    EXPECT_EQ(pack.LoadInfo(s.Write(corrupt, "z.bin"), 0), 0);
    // Recognition alone switches the current handler: the sound handler has replaced the text
    // handler although its load failed.
    EXPECT_EQ(pack.CurrentFormat(), MediaFormat::Snd10700);
    EXPECT_FALSE(FileExists(GetTempFolder() + "AFS107000_TMP"));

    // Data nothing recognises leaves no current handler.
    EXPECT_EQ(pack.LoadInfo(s.Write(Le32(0x10D00), "u.bin"), 0), 0);
    EXPECT_EQ(pack.CurrentFormat(), MediaFormat::None);
    EXPECT_EQ(pack.GetSubPicCount(), 0);
    EXPECT_EQ(pack.ExtractFileInfo(0, length), "");
    EXPECT_FALSE(pack.SaveImage(0, s.dir.File("out.bmp")));
    EXPECT_FALSE(FileExists(s.dir.File("out.bmp")));
}

TEST(MediaPack, NamesPicturesAndTextListsFromTheirHandlers) {
    Sandbox s;
    clsMediaPack pack;
    PictureDesc p;
    p.width = 16;
    p.height = 8;
    p.colours = 16;
    p.image = TestImage(16, 8, 16);
    p.palette = TestPalette(16);
    const std::string named = s.Write(NamedList200({{"FLAG_ITALY", Picture10300(p)}, {"0123456789ABCDEFXYZ", Picture10300(p)}}), "n.bin");
    ASSERT_EQ(pack.LoadInfo(named, 0), 1);
    EXPECT_EQ(pack.GetSubPicName(0), "FLAG_ITALY");
    // Names are cut to 16 characters: the 19 given lose their XYZ. Index 2, just past the last
    // picture, gives an empty name instead of failing.
    EXPECT_EQ(pack.GetSubPicName(1), "0123456789ABCDEF");
    EXPECT_EQ(pack.GetSubPicName(2), "");
    ASSERT_TRUE(pack.SaveImage(1, s.dir.File("p.bmp")));
    EXPECT_EQ(BitmapImage(ReadFile(s.dir.File("p.bmp"))), p.image);
    pack.DeleteTemporaryFile();

    // A list of picture lists has pictures but no names.
    ASSERT_EQ(pack.LoadInfo(s.Write(List600({List10600({RawPicture(p), RawPicture(p)})}), "l.bin"), 0), 1);
    // The outer list has one entry, a list of two pictures, and the count is 2: pictures are
    // counted across the inner lists.
    EXPECT_EQ(pack.GetSubPicCount(), 2);
    EXPECT_EQ(pack.GetSubPicName(0), "");
    pack.DeleteTemporaryFile();

    // Lists of text containers, plain and compressed, answer with the place of each container.
    const Bytes first = TextContainer({{"Rossi"}}), second = TextContainer({{"Verdi"}, {"Neri"}});
    for (const Bytes& list : {TextList600({first, second}, 2), TextList10600({first, second}, 1)}) {
        const std::string path = s.Write(list, "t.bin");
        ASSERT_EQ(pack.LoadInfo(path, 0), 3);
        EXPECT_EQ(pack.GetSubPicCount(), 2);
        std::int64_t at = -1;
        // Path and position belong together: the container has to be loaded from the file
        // returned, at the place written to `at`. That file may be a temporary one, so it is
        // deleted only after the strings have been read.
        const std::string file = pack.ExtractFileInfo(1, at);
        clsTxt400 texts;
        ASSERT_EQ(texts.LoadInfo(file, at), 4);
        std::int64_t length = 0;
        EXPECT_EQ(texts.ExtractSingleFile(1, length), "Neri");
        pack.DeleteTemporaryFile();
    }
}

// What the viewer and the command line take from the pack: a sound as the WAV image its
// decoder makes, the strings of a text item with their field lengths.
TEST(MediaPack, GivesSoundsAsWavImagesAndTheStringsOfTextItems) {
    Sandbox s;
    clsMediaPack pack;
    const Bytes adx = Adx(2, 22050, 100);
    Bytes inFile(300, 0x11);
    inFile.insert(inFile.end(), adx.begin(), adx.end());
    const std::string adxPath = s.Write(inFile, "a.bin");
    ASSERT_EQ(pack.LoadInfo(adxPath, 300), kMediaAdx);
    // The expected image comes from calling the decoder directly at the same position, so this
    // checks that the pack passes on both path and position, not that the decoding itself is
    // right.
    Bytes expected;
    ASSERT_GT(DecodeAdxToWav(adxPath, 300, expected), 0);
    EXPECT_EQ(pack.GetSoundWavImage(0), expected);
    EXPECT_FALSE(pack.GetTextStrings(0).has_value());

    CesSoundDesc ces;
    ces.left.assign(3, MakeCesBlock(0x10, 2, {}));
    ces.right = ces.left;
    const std::string cesPath = s.Write(SoundContainer10C00(BuildCesSound(ces)), "c.bin");
    ASSERT_EQ(pack.LoadInfo(cesPath, 0), kMediaCes);
    std::int64_t at = -1;
    const std::string inflated = pack.ExtractFileInfo(0, at);
    // The decoder reads the inflated file, so this has to run before DeleteTemporaryFile.
    ASSERT_GT(DecodeCesToWav(inflated, at, expected), 0);
    EXPECT_EQ(pack.GetSoundWavImage(0), expected);
    pack.DeleteTemporaryFile();

    // Turns the answer into pairs that can be compared with a literal list. A missing answer
    // becomes an empty list, which fails against the non-empty lists expected below; absence
    // itself is tested with has_value().
    const auto strings = [](const std::optional<std::vector<MediaText>>& got) {
        std::vector<std::pair<std::string, std::int64_t>> out;
        for (const MediaText& t : got.value_or(std::vector<MediaText>{})) out.emplace_back(t.sText, t.lLength);
        return out;
    };
    using Strings = std::vector<std::pair<std::string, std::int64_t>>;
    ASSERT_EQ(pack.LoadInfo(s.Write(TextContainer({{"Camp Nou", 16}, {"Ajax"}}), "t.bin"), 0), kMediaText);
    EXPECT_EQ(strings(pack.GetTextStrings(0)), (Strings{{"Camp Nou", 16}, {"Ajax", 8}}));
    EXPECT_FALSE(pack.GetTextStrings(1).has_value());  // the container is the one item
    EXPECT_TRUE(pack.GetSoundWavImage(0).empty());

    Bytes broken = TextContainer({{"Gone"}});
    WriteInt32LE(broken, 32, 0);  // no entries: the second container does not load
    // One broken container does not fail the whole list. It counts as an item, and only asking for
    // its strings gives no value, as does index 3 past the end.
    ASSERT_EQ(pack.LoadInfo(s.Write(TextList600({TextContainer({{"Rossi"}}), TextContainer({{"Verdi"}, {"Neri"}}), broken}), "l.bin"), 0),
              kMediaTextList);
    EXPECT_EQ(strings(pack.GetTextStrings(1)), (Strings{{"Verdi", 8}, {"Neri", 8}}));
    EXPECT_FALSE(pack.GetTextStrings(2).has_value());
    EXPECT_FALSE(pack.GetTextStrings(3).has_value());

    // A failed load answers nothing, whatever the handler still holds.
    EXPECT_EQ(pack.LoadInfo(s.dir.File("missing"), 0), 0);
    // Unlike GetSubPicCount and ExtractFileInfo, which go on answering from the old handler after
    // a missing file, GetTextStrings gives no value once the last load has failed. Index 1 had
    // answered just before.
    EXPECT_FALSE(pack.GetTextStrings(1).has_value());
}

// Damaged copies of every sound and text container: whatever the pack makes of them, reading
// every item stays inside the data and no temporary file grows out of proportion to the input.
TEST(MediaPack, DamagedContainersNeverReadOutsideTheirData) {
    Sandbox s;
    const Bytes text = TextContainer({{"Camp Nou", 16}, {"San Siro"}, {"Anfield"}}, 1);
    const Bytes seeds[] = {
        Adx(1, 8000, 100),
        SoundContainer10700(Adx(2, 8000, 64)),
        SoundContainer10C00(Pattern(600)),
        text,
        TextList600({text, TextContainer({{"X"}})}, 1),
        TextList10600({text, text}),
    };
    // The fixed seed gives the same damage in each run, so a failing round can be repeated. Adding
    // or reordering calls to random() changes all the rounds after it.
    std::mt19937 random(7);
    for (const Bytes& seed : seeds) {
        for (int round = 0; round < 300; ++round) {
            Bytes b = seed;
            // Mostly the header fields, sometimes anywhere; sometimes cut short.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k) {
                // About half the changes fall in the first 64 bytes and the rest anywhere, which
                // can also hit the header. The minimum keeps the index inside seeds shorter than
                // 64 bytes.
                const std::size_t at = random() % 2 ? random() % std::min<std::size_t>(64, b.size()) : random() % b.size();
                b[at] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
            }
            // About one round in five is cut to between 0 and size - 1 bytes. This comes after the
            // changes because they take a remainder by the size, which must not be zero.
            if (random() % 5 == 0) b.resize(random() % b.size());
            const std::string path = s.Write(b, "d.bin");
            // A new pack for each round keeps a failed load from answering with what an earlier
            // round left in a handler.
            clsMediaPack pack;
            const std::int32_t kind = pack.LoadInfo(path, 0);
            // A damaged count field can claim a huge number of items, so the loop is capped at 50.
            // It runs from -1 to count inclusive to try indexes outside the range as well.
            const std::int32_t count = std::min(pack.GetSubPicCount(), 50);
            for (std::int32_t i = -1; i <= count; ++i) {
                std::int64_t at = 0;
                const std::string answer = pack.ExtractFileInfo(i, at);
                // Only text lists answer with a place to load from, so their containers are opened
                // and read too. Inside, `at` is reused to receive field lengths, which is harmless
                // once LoadInfo has taken the position.
                if (kind == kMediaTextList && !answer.empty()) {
                    clsTxt400 texts;
                    if (texts.LoadInfo(answer, at) == kMediaText)
                        for (std::int32_t k = 0; k < std::min(texts.lSubFileCount, 50); ++k) texts.ExtractSingleFile(k, at);
                }
            }
            for (const char* name : {"AFS107000_TMP", "AFS10C000_TMP", "AFS106000_TMP"}) {
                const std::int64_t length = FileLength(GetTempFolder() + name);
                // Deflate cannot expand data by more than about 1032 to 1, and 1024 bytes are
                // allowed on top: a 100-byte input may leave at most 104224 bytes. The names end
                // in position 0 because each load starts there.
                EXPECT_LE(length, 1032 * static_cast<std::int64_t>(b.size()) + 1024);
            }
            // Without this, a file left by one round could be measured against the smaller input
            // of a later one.
            pack.DeleteTemporaryFile();
        }
    }
}

namespace {

// Everything the pack gives of its last load, as one text: kind, items and names, and per item
// the picture, the sound or the strings it makes (files by length and a hash of their bytes).
std::string Describe(clsMediaPack& pack, std::int32_t kind, const std::string& scratch) {
    const auto hashed = [](const Bytes& b) {
        return std::to_string(b.size()) + "/" + std::to_string(std::hash<std::string>{}(std::string(b.begin(), b.end())));
    };
    std::string out = "kind " + std::to_string(kind) + " items " + std::to_string(pack.ItemCount());
    for (std::int32_t i = 0; i < pack.ItemCount(); ++i) {
        out += "\n" + std::to_string(i) + " '" + pack.GetSubPicName(i) + "' ";
        if (kind == kMediaPictures) {
            DeleteFileAt(scratch);
            out += pack.SaveImage(i, scratch) ? hashed(ReadFile(scratch)) : "no picture";
        } else if (kind == kMediaAdx || kind == kMediaCes) {
            out += hashed(pack.GetSoundWavImage(i));
        } else if (const auto strings = pack.GetTextStrings(i)) {
            for (const MediaText& t : *strings) out += "[" + std::string(t.sText.c_str()) + "]";
        } else {
            out += "no texts";
        }
    }
    return out;
}

}  // namespace

// A load bounded by an end (a file inside a disc image ends at its extent's end) reads every
// container, and every item, sound and text taken from it afterwards, exactly as the same bytes
// cut at that end as a file of their own: nothing of the bytes past the end (the image's next
// file) is used. The last 16 bytes of each container lie past the end; read whole, each gives
// something else, so each case shows what a read past the end would take.
TEST(MediaPack, AnEndBoundsEveryReadAsTheEndOfAFileDoes) {
    Sandbox s;
    const PictureDesc a = TestPicture(16, 8, 16, false, 1), b = TestPicture(16, 8, 256, false, 2);
    const Bytes lastText = TextContainer({{"Rossi"}, {"ABCDEFGHIJKLMNOPQRST", 20}});
    const struct {
        const char* what;
        Bytes container;
    } cases[] = {
        {"named list, last picture cut", NamedList200({{"FIRST", Picture10300(a)}, {"SECOND", Picture10300(b)}})},
        {"list of lists, last list cut", List600({List10600({RawPicture(a)}), List10600({RawPicture(b)})})},
        {"compressed list", List10600({RawPicture(a), RawPicture(b)})},
        {"picture set", Set10500(16, 8, TestPalette(256), {TestImage(16, 8, 256, 1), TestImage(16, 8, 256, 2)})},
        {"compressed ADX sound", SoundContainer10700(Adx(1, 8000, 2000))},
        {"compressed CES sound", SoundContainer10C00(EncodeCesSound(SpeechLikeSignal(2000, 24000), SpeechLikeSignal(2000, 24000, 2)))},
        {"ADX stream", Adx(2, 8000, 2000)},
        {"text container, last field cut", TextContainer({{"Camp Nou", 16}, {"ABCDEFGHIJKLMNOPQRST", 20}})},
        {"text list, last container cut", TextList600({TextContainer({{"Verdi"}}), lastText})},
    };
    constexpr std::size_t kBefore = 100;  // the container starts this far into the file
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t cut = c.container.size() - 16;
        Bytes file(kBefore, 0x5A);
        file.insert(file.end(), c.container.begin(), c.container.end());
        const std::string bounded = s.Write(file, "bounded.bin");
        const std::string alone = s.Write(Bytes(c.container.begin(), c.container.begin() + static_cast<std::ptrdiff_t>(cut)), "alone.bin");
        const std::string whole = s.Write(c.container, "whole.bin");
        std::string seen[3];
        const struct {
            std::string path;
            std::int64_t offset, end;
        } loads[3] = {{bounded, kBefore, static_cast<std::int64_t>(kBefore + cut)},
                      {alone, 0, BinaryFile::kNoLimit},
                      {whole, 0, BinaryFile::kNoLimit}};
        for (int l = 0; l < 3; ++l) {
            clsMediaPack pack;
            seen[l] = Describe(pack, pack.LoadInfo(loads[l].path, loads[l].offset, loads[l].end), s.dir.File("p.bmp"));
            pack.DeleteTemporaryFile();
        }
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_NE(seen[2], seen[1]) << "the case must show a read past the end";
    }
}
