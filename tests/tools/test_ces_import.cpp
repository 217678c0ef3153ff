/*
 * Tests the import of WAV files into CES sounds, a folder at a time. Each test fills a temporary
 * folder with wrapped CES files and WAVs built in memory, runs ImportCesFolder on it, then checks
 * the returned count, the names in the folder and in its OK subfolder, and the bytes of the
 * sources. The first test also inflates and decodes a result to compare its sound with the WAV.
 * The last one checks the path helpers on their own.
 */
#include <gtest/gtest.h>


#include "media/ces_codec.h"
#include "media/compressed_wrapper.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "tools/ces_import.h"
#include "platform/binary_file.h"
#include "testkit/host_system.h"

namespace vantrel {
namespace {

using testkit::NamesIn;
using testkit::ReadFile;
using testkit::TempDir;
using testkit::WriteFile;

// A CES file as the game keeps it: a CES sound inside a wrapper with the CES tag.
Bytes WrappedCes(std::uint16_t rate = 24000) {
    testkit::CesSoundDesc content;
    content.rate = rate;
    // Both channels hold the same blocks, so this sound can't show a swap of channels; the tests
    // take their signals from the WAVs instead.
    content.left.assign(3, testkit::MakeCesBlock(0x1C, 2, {}));
    content.right = content.left;
    Bytes wrapped;
    EXPECT_GT(DeflateBufferToWrapper(testkit::BuildCesSound(content), wrapper::kTagCesSound, wrapped), 0);
    return wrapped;
}

std::vector<std::int16_t> Speech(std::size_t frames) { return testkit::SpeechLikeSignal(frames, 24000); }

TEST(CesImport, EncodesEveryPairIntoOkAndLeavesTheSourcesAlone) {
    TempDir dir;
    const Bytes ces = WrappedCes(22050);
    for (const char* name : {"SAAA0000.ces", "SAAA0001.CES", "SAAA0002.Ces"}) ASSERT_TRUE(WriteFile(dir.File(name), ces));
    // Two different signals, so that swapped or mixed channels would fail the comparison at the
    // end.
    const auto left = Speech(28 * 40), right = testkit::MusicLikeSignal(28 * 40, 24000);
    // The WAV names differ from the CES names in case only; SAAA0002 has none.
    ASSERT_TRUE(WriteFile(dir.File("SAAA0000.WAV"), testkit::BuildPcmWav(2, 24000, testkit::Interleave(left, right))));
    // A mono WAV is accepted for a CES with two channels.
    ASSERT_TRUE(WriteFile(dir.File("saaa0001.wav"), testkit::BuildPcmWav(1, 24000, left)));

    // Three CES files but two pairs: SAAA0002 has no WAV and isn't counted.
    EXPECT_EQ(ImportCesFolder(dir.Path()), 2);

    // The expected names are in byte order, capitals before small letters, hence .WAV before .ces
    // and saaa0001.wav last.
    EXPECT_EQ(testkit::NamesIn(dir.Path()), (std::vector<std::string>{"OK", "SAAA0000.WAV", "SAAA0000.ces", "SAAA0001.CES",
                                                              "SAAA0002.Ces", "saaa0001.wav"}))
        << "no working copies are left behind";
    EXPECT_EQ(testkit::NamesIn(dir.File("OK")), (std::vector<std::string>{"SAAA0000.ces", "SAAA0001.CES"}));
    for (const char* name : {"SAAA0000.ces", "SAAA0001.CES", "SAAA0002.Ces"}) EXPECT_EQ(ReadFile(dir.File(name)), ces);

    // The new file is a CES wrapper whose sound carries the WAV's samples at the old rate.
    const Bytes out = ReadFile(dir.File("OK/SAAA0000.ces"));
    // Must stop the test here if it fails, since bytes 32 and 33 are read below. They are the
    // first two of the zlib stream, 0x78 0xDA being its header at the highest compression level.
    ASSERT_GT(out.size(), 34u);
    EXPECT_EQ(ReadUInt32LE(out, 0), wrapper::kTagCesSound);
    EXPECT_EQ(out[32], 0x78);
    EXPECT_EQ(out[33], 0xDA);
    Bytes sound;
    ASSERT_GT(InflateWrapperBuffer(out, sound), 0);
    // The decoder reads from a path, so the inflated sound goes to a file, after the folder's
    // names were checked.
    ASSERT_TRUE(WriteFile(dir.File("sound.raw"), sound));
    Bytes image;
    ASSERT_GT(DecodeCesToWav(dir.File("sound.raw"), 0, image), 0);
    // Offset 24 of a WAV header is the sample rate: 22050 from the CES, not the WAV's 24000.
    EXPECT_EQ(ReadInt32LE(image, 24), 22050);
    // The encoding loses detail, so closeness is measured: 25 dB means noise power of about 1/316
    // of the signal's.
    EXPECT_GT(testkit::SignalToNoiseDb(left, testkit::WavChannel(image, 2, 0)), 25.0);
    EXPECT_GT(testkit::SignalToNoiseDb(right, testkit::WavChannel(image, 2, 1)), 25.0);
}

TEST(CesImport, PairsThatCannotBeImportedAreSkippedWithoutLitter) {
    TempDir dir;
    const Bytes wav = testkit::BuildPcmWav(1, 24000, Speech(100));
    // Not a wrapper; a wrapper whose content is no CES sound; a WAV that is not 16-bit PCM.
    ASSERT_TRUE(WriteFile(dir.File("A.CES"), testkit::Pattern(3000)));
    ASSERT_TRUE(WriteFile(dir.File("A.WAV"), wav));
    Bytes notCes;
    // The tag is the right one, so only the inflated content can give this file away.
    ASSERT_GT(DeflateBufferToWrapper(testkit::Pattern(100), wrapper::kTagCesSound, notCes), 0);
    ASSERT_TRUE(WriteFile(dir.File("B.CES"), notCes));
    ASSERT_TRUE(WriteFile(dir.File("B.WAV"), wav));
    ASSERT_TRUE(WriteFile(dir.File("C.CES"), WrappedCes()));
    ASSERT_TRUE(WriteFile(dir.File("C.WAV"), testkit::BuildPcmWav(1, 24000, Speech(100), 16, 1, 8)));
    // A folder whose name matches the pattern is not a CES file.
    ASSERT_TRUE(CreateFolder(dir.File("D.CES")));

    EXPECT_EQ(ImportCesFolder(dir.Path()), 0);
    // The OK folder is made even when nothing is imported.
    EXPECT_EQ(testkit::NamesIn(dir.File("OK")), std::vector<std::string>{});
    EXPECT_EQ(testkit::NamesIn(dir.Path()),
              (std::vector<std::string>{"A.CES", "A.WAV", "B.CES", "B.WAV", "C.CES", "C.WAV", "D.CES", "OK"}));
}

TEST(CesImport, TheUsersFilesBesideTheCesAreNeitherWrittenNorRemoved) {
    // At NAME.CES.TMP: a link to the WAV being encoded, the user's own file. The working copy
    // never takes that name, so the WAV is only read and the user's file stays.
    TempDir dir;
    const Bytes wav = testkit::BuildPcmWav(1, 24000, Speech(28 * 10));
    for (const char* name : {"S.CES", "U.CES"}) ASSERT_TRUE(WriteFile(dir.File(name), WrappedCes()));
    for (const char* name : {"S.WAV", "U.WAV"}) ASSERT_TRUE(WriteFile(dir.File(name), wav));
    if (!testkit::MakeSymlink(dir.File("S.WAV"), dir.File("S.CES.TMP"))) GTEST_SKIP() << testkit::kNoSymlinks;
    ASSERT_TRUE(WriteFile(dir.File("U.CES.TMP"), Bytes(30, 9)));
    EXPECT_EQ(ImportCesFolder(dir.Path()), 2);
    // Writing through the link would have changed this WAV.
    EXPECT_EQ(ReadFile(dir.File("S.WAV")), wav);
    EXPECT_EQ(ReadFile(dir.File("U.CES.TMP")), Bytes(30, 9));
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"OK", "S.CES", "S.CES.TMP", "S.WAV", "U.CES", "U.CES.TMP", "U.WAV"}));
    EXPECT_EQ(NamesIn(dir.File("OK")), (std::vector<std::string>{"S.CES", "U.CES"}));
}

TEST(CesImport, ASecondRunReplacesTheEarlierResults) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("S.CES"), WrappedCes()));
    ASSERT_TRUE(WriteFile(dir.File("S.WAV"), testkit::BuildPcmWav(1, 24000, Speech(28 * 10))));
    ASSERT_TRUE(CreateFolder(dir.File("OK")));
    ASSERT_TRUE(WriteFile(dir.File("OK/S.CES"), testkit::Pattern(10)));
    // The folder is given with a trailing slash here and without one below; both must work.
    EXPECT_EQ(ImportCesFolder(dir.Path() + "/"), 1);
    const Bytes first = ReadFile(dir.File("OK/S.CES"));
    EXPECT_EQ(ReadUInt32LE(first, 0), wrapper::kTagCesSound);
    EXPECT_EQ(ImportCesFolder(dir.Path()), 1);
    // The same pair gives the same bytes again.
    EXPECT_EQ(ReadFile(dir.File("OK/S.CES")), first);
}

TEST(CesImport, ProgressSeesEveryFileAndCanStop) {
    TempDir dir;
    for (const char* name : {"A.CES", "B.CES", "C.CES"}) {
        ASSERT_TRUE(WriteFile(dir.File(name), WrappedCes()));
        // Takes the first letter of the name: "A.CES" gives "A.WAV".
        ASSERT_TRUE(WriteFile(dir.File(std::string(name, 1) + ".WAV"), testkit::BuildPcmWav(1, 24000, Speech(56))));
    }
    std::vector<std::string> seen;
    EXPECT_EQ(ImportCesFolder(dir.Path(),
                              [&](int index, int count, const std::string& name) {
                                  EXPECT_EQ(count, 3);
                                  EXPECT_EQ(index, static_cast<int>(seen.size()));
                                  seen.push_back(name);
                                  // Asked before each file: index 0 goes on and A is imported,
                                  // index 1 stops, so B is seen but not imported and C is never
                                  // reached.
                                  return index < 1;
                              }),
              1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A.CES", "B.CES"}));
    EXPECT_EQ(ImportCesFolder(""), 0);
}

TEST(CesImport, PathsOfThePair) {
    TempDir dir;
    // An empty file will do, as only its name matters: the lookup must return the spelling on
    // disk, .wav, not the built .WAV.
    ASSERT_TRUE(WriteFile(dir.File("x.ces.wav"), {}));
    EXPECT_EQ(CesWavPathFor(dir.File("x.ces.CES")), dir.File("x.ces.wav")) << "only the last .CES is replaced";
    EXPECT_EQ(CesWavPathFor(dir.File("y.ces")), dir.File("y.WAV")) << "a missing WAV keeps the built name";
    EXPECT_EQ(CesOutputPathFor(dir.File("y.ces")), dir.File("OK/y.ces"));
}

}  // namespace
}  // namespace vantrel
