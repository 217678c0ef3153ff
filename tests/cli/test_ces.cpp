// afsvantrel ces2wav, wav2ces and ces-import, run as scripts run them.
#include <gtest/gtest.h>

#include <filesystem>

#include "media/ces_codec.h"
#include "media/compressed_wrapper.h"
#include "testkit/afs_builder.h"
#include "testkit/ces_builder.h"
#include "tests/cli/support/run_cli.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Two blocks a channel, each channel with its own first sample.
Bytes SmallCesSound() {
    CesSoundDesc content;
    content.rate = 22050;
    content.left = {MakeCesBlock(0x0C, 6, {3}), MakeCesBlock(0x0C, 3, {1})};
    // 0xD is a four-bit sample that reads as 13 - 16 = -3, against 3 on the left, so swapped
    // channels would be noticed.
    content.right = {MakeCesBlock(0x0C, 6, {0xD}), MakeCesBlock(0x0C, 3, {1})};
    return BuildCesSound(content);
}

Bytes StereoWav(std::size_t frames) {
    // The rate differs from the 22050 of SmallCesSound, so a test can tell which of the two rates
    // ends up in a result. The two signals differ as well, to keep the channels apart.
    const auto left = SpeechLikeSignal(frames, 24000), right = MusicLikeSignal(frames, 24000);
    return BuildPcmWav(2, 24000, Interleave(left, right));
}

}  // namespace

TEST(CliCes, Ces2WavWritesTheDecodedSoundAtTheOffset) {
    TempDir dir;
    // The sound starts after 300 filler bytes, so a decoder that ignored the offset would find no
    // sound.
    Bytes file(300, 0x55);
    const Bytes sound = SmallCesSound();
    file.insert(file.end(), sound.begin(), sound.end());
    ASSERT_TRUE(WriteFile(dir.File("in.bin"), file));
    Bytes expected;
    // Two blocks of 28 samples make 56 frames; at 4 bytes each that is 224, or 2 * 112, after the
    // 44-byte WAV header.
    ASSERT_EQ(DecodeCesToWav(dir.File("in.bin"), 300, expected), 44 + 2 * 112);

    // The same offset in decimal and in hexadecimal: 0x12C is 256 + 32 + 12 = 300.
    for (const char* offset : {"300", "0x12C"}) {
        const CliResult r = RunCli({"ces2wav", dir.File("in.bin"), "--offset", offset, dir.File("out.wav")});
        EXPECT_EQ(r.exitCode, 0) << offset << ": " << r.err;
        EXPECT_EQ(r.out, "") << offset;
        EXPECT_EQ(ReadFile(dir.File("out.wav")), expected) << offset;
    }
    const Bytes image = ReadFile(dir.File("out.wav"));
    // A WAV header keeps its sample rate at byte 24.
    EXPECT_EQ(ReadInt32LE(image, 24), 22050);
    EXPECT_EQ(WavChannel(image, 2, 0)[0], 3);
    EXPECT_EQ(WavChannel(image, 2, 1)[0], -3);
    // Only input and output remain, so no working file is left in the folder.
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"in.bin", "out.wav"}));
}

TEST(CliCes, Ces2WavFailuresLeaveAnEarlierOutputAlone) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("s.ces"), SmallCesSound()));
    ASSERT_TRUE(WriteFile(dir.File("old.wav"), Pattern(40)));
    ASSERT_TRUE(WriteFile(dir.File("old.wav.part"), Pattern(9)));  // the user's, not a working file
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{dir.File("s.ces"), "--offset", "100", dir.File("old.wav")}, 1,
         "No CES sound at offset 100 of " + dir.File("s.ces") + ".\n"},
        {{dir.File("missing.ces"), dir.File("old.wav")}, 1,
         "No CES sound at offset 0 of " + dir.File("missing.ces") + ".\n"},
        {{dir.File("s.ces"), dir.File("s.ces")}, 1, "OUT.wav may not be the input file.\n"},
        {{dir.File("s.ces"), dir.File("nofolder/x.wav")}, 1, "Can't write to file " + dir.File("nofolder/x.wav") + ": No such file or directory.\n"},
        {{dir.File("s.ces"), "--offset", "-4", dir.File("old.wav")}, 2, ""},
        {{dir.File("s.ces"), "--offset", "ten", dir.File("old.wav")}, 2, ""},
        {{dir.File("s.ces")}, 2, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"ces2wav"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.code) << args.back();
        // Code 1 comes with one exact message. Code 2 prints the usage text, of which only the
        // start is compared, so those cases leave err empty.
        if (c.code == 1) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_EQ(r.err.rfind("usage: afsvantrel ces2wav", 0), 0u) << r.err;
        }
    }
    // Several failing cases name old.wav as their output, and one names the input itself; both
    // files must come through whole, with nothing added to the folder.
    EXPECT_EQ(ReadFile(dir.File("old.wav")), Pattern(40));
    EXPECT_EQ(ReadFile(dir.File("s.ces")), SmallCesSound());
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"old.wav", "old.wav.part", "s.ces"}));

    // A run that succeeds replaces the output and still leaves the neighbour alone.
    EXPECT_EQ(RunCli({"ces2wav", dir.File("s.ces"), dir.File("old.wav")}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir.File("old.wav.part")), Pattern(9));
    EXPECT_EQ(ReadFile(dir.File("old.wav")).size(), 44u + 2 * 112);
}

TEST(CliCes, Wav2CesRewritesTheTemplateAndPrintsItsLength) {
    TempDir dir;
    const std::size_t frames = 28 * 100;  // K = 100, B = 3232, P + B = 3936
    ASSERT_TRUE(WriteFile(dir.File("in.wav"), StereoWav(frames)));
    ASSERT_TRUE(WriteFile(dir.File("s.ces"), SmallCesSound()));
    // The second argument is both template and output: the file must already hold a CES sound, and
    // it is rewritten in place.
    const CliResult r = RunCli({"wav2ces", dir.File("in.wav"), dir.File("s.ces")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The 3936 bytes are padded to 4096, and the printed length includes the padding.
    EXPECT_EQ(r.out, "4096\n");
    const Bytes ces = ReadFile(dir.File("s.ces"));
    ASSERT_EQ(ces.size(), 4096u);
    // The size field at byte 288 holds B, the sound data alone, without the padding.
    EXPECT_EQ(ReadInt32LE(ces, 288), 3232);
    Bytes image;
    // The 2800 frames come back as 44 + 2800 * 4 = 11244 bytes, so the padding adds no sound.
    ASSERT_EQ(DecodeCesToWav(dir.File("s.ces"), 0, image), static_cast<std::int32_t>(44 + frames * 4));
    EXPECT_EQ(ReadInt32LE(image, 24), 22050) << "the template's rate stays";
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"in.wav", "s.ces"}));
}

TEST(CliCes, WrappedSoundsOfTheCesToolDecodeAndEncodeAsTheToolDoes) {
    TempDir dir;
    // The CES tool's files: a CES sound inside a compressed wrapper, whatever its tag.
    for (const std::uint32_t tag : {wrapper::kTagCesSound, std::uint32_t{0x12345}}) {
        Bytes wrapped;
        ASSERT_GT(DeflateBufferToWrapper(SmallCesSound(), tag, wrapped), 0);
        // The wrapper must also be found at an offset, not just at the start of a file.
        Bytes inFile(300 + wrapped.size(), 0x55);
        std::copy(wrapped.begin(), wrapped.end(), inFile.begin() + 300);
        ASSERT_TRUE(WriteFile(dir.File("SAAA0000.CES"), wrapped));
        ASSERT_TRUE(WriteFile(dir.File("in.bin"), inFile));
        // The same sound without a wrapper; its decoding is the reference for both wrapped forms.
        ASSERT_TRUE(WriteFile(dir.File("bare.ces"), SmallCesSound()));
        ASSERT_EQ(RunCli({"ces2wav", dir.File("bare.ces"), dir.File("bare.wav")}).exitCode, 0);
        const CliResult whole = RunCli({"ces2wav", dir.File("SAAA0000.CES"), dir.File("a.wav")});
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        EXPECT_EQ(ReadFile(dir.File("a.wav")), ReadFile(dir.File("bare.wav")));
        ASSERT_EQ(RunCli({"ces2wav", dir.File("in.bin"), "--offset", "300", dir.File("b.wav")}).exitCode, 0);
        EXPECT_EQ(ReadFile(dir.File("b.wav")), ReadFile(dir.File("bare.wav")));

        // Encoding into it writes it back wrapped with its own tag: for the CES tag, exactly
        // the file the CES tool writes into "OK" from the same pair.
        ASSERT_TRUE(WriteFile(dir.File("SAAA0000.WAV"), StereoWav(28 * 100)));
        // This has to run before wav2ces: ces-import leaves its result in "OK" and the pair
        // untouched, whereas wav2ces overwrites the CES file that both use as their template.
        ASSERT_EQ(RunCli({"ces-import", dir.Path()}).exitCode, 0);
        const CliResult r = RunCli({"wav2ces", dir.File("SAAA0000.WAV"), dir.File("SAAA0000.CES")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Bytes result = ReadFile(dir.File("SAAA0000.CES"));
        // For a wrapped file the printed length is that of the compressed file on disk, not the
        // 4096 bytes of the sound inside.
        EXPECT_EQ(r.out, std::to_string(result.size()) + "\n");
        EXPECT_EQ(ReadUInt32LE(result, 0), tag);
        Bytes sound;
        ASSERT_GT(InflateWrapperBuffer(result, sound), 0);
        EXPECT_EQ(sound.size(), 4096u);
        EXPECT_EQ(ReadInt32LE(sound, 288), 3232);
        // The comparison is made only for the CES tag; with the other tag the test asks just that
        // the tag survives and the sound inside is right.
        if (tag == wrapper::kTagCesSound) {
            EXPECT_EQ(result, ReadFile(dir.File("OK/SAAA0000.CES")));
        }
        ASSERT_EQ(RunCli({"ces2wav", dir.File("SAAA0000.CES"), dir.File("c.wav")}).exitCode, 0);
        EXPECT_EQ(ReadFile(dir.File("c.wav")).size(), 44u + 28 * 100 * 4);
    }
    // A wrapper around something else is no CES sound.
    Bytes notCes;
    // The tag says CES but the content is a plain pattern, so both commands have to judge by what
    // is inside the wrapper.
    ASSERT_GT(DeflateBufferToWrapper(Pattern(1000), wrapper::kTagCesSound, notCes), 0);
    ASSERT_TRUE(WriteFile(dir.File("other.ces"), notCes));
    EXPECT_EQ(RunCli({"ces2wav", dir.File("other.ces"), dir.File("d.wav")}).err,
              "No CES sound at offset 0 of " + dir.File("other.ces") + ".\n");
    // Uses the WAV left by the loop above, which is known to encode, so the failure can only come
    // from the CES file.
    EXPECT_EQ(RunCli({"wav2ces", dir.File("SAAA0000.WAV"), dir.File("other.ces")}).exitCode, 1);
    EXPECT_EQ(ReadFile(dir.File("other.ces")), notCes);
}

TEST(CliCes, Wav2CesFailuresLeaveTheCesFileAsItWas) {
    TempDir dir;
    ASSERT_TRUE(WriteFile(dir.File("s.ces"), SmallCesSound()));
    // The last argument makes this an 8-bit file, which the encoder refuses by name.
    ASSERT_TRUE(WriteFile(dir.File("8bit.wav"), BuildPcmWav(1, 24000, {1, 2, 3, 4}, 16, 1, 8)));
    ASSERT_TRUE(WriteFile(dir.File("good.wav"), StereoWav(56)));
    // Too short to be a CES sound, so it cannot serve as a template.
    ASSERT_TRUE(WriteFile(dir.File("short.ces"), Pattern(100)));
    struct Case {
        std::string wav, ces;
        int code;
        std::string errStart;
    } cases[] = {
        {dir.File("8bit.wav"), dir.File("s.ces"), 1,
         "Cannot encode " + dir.File("8bit.wav") + " into " + dir.File("s.ces") + ": not a 16-bit PCM WAV file.\n"},
        {dir.File("good.wav"), dir.File("short.ces"), 1,
         "Cannot encode " + dir.File("good.wav") + " into " + dir.File("short.ces") + ": "},
        {dir.File("good.wav"), dir.File("missing.ces"), 1, "Cannot encode "},
        {dir.File("s.ces"), dir.File("s.ces"), 1, "IN.wav and CESFILE are the same file.\n"},
        {dir.File("good.wav"), "", 2, "usage: afsvantrel wav2ces"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"wav2ces", c.wav};
        // An empty name means the argument is left out, which turns the case into a usage error.
        if (!c.ces.empty()) args.push_back(c.ces);
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.code) << c.wav << " " << c.ces;
        // Only the start is compared, because some cases leave the reason after the file names
        // open.
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(dir.File("s.ces")), SmallCesSound());
    EXPECT_EQ(ReadFile(dir.File("short.ces")), Pattern(100));
    // The list has no missing.ces: without a template the command fails and does not create one.
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"8bit.wav", "good.wav", "s.ces", "short.ces"}));
}

TEST(CliCes, CesImportReportsTheCountAsTheWindowDoes) {
    TempDir dir;
    Bytes wrapped;
    ASSERT_GT(DeflateBufferToWrapper(SmallCesSound(), wrapper::kTagCesSound, wrapped), 0);
    // Three sounds but only two WAV files: the one in the middle has no partner.
    for (const char* name : {"SAAA0000.CES", "SAAA0001.CES", "SAAA0002.CES"}) ASSERT_TRUE(WriteFile(dir.File(name), wrapped));
    ASSERT_TRUE(WriteFile(dir.File("SAAA0000.WAV"), StereoWav(300)));
    // A mono WAV for a stereo sound is accepted too, and counts as imported.
    ASSERT_TRUE(WriteFile(dir.File("SAAA0002.WAV"), BuildPcmWav(1, 24000, SpeechLikeSignal(300, 24000))));

    const CliResult r = RunCli({"ces-import", dir.Path()});
    // A sound without its WAV is reported on the error output, but the run still succeeds.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2 Files Imported!\n");
    EXPECT_EQ(r.err, dir.File("SAAA0001.CES") + ": cannot open " + dir.File("SAAA0001.WAV") + "\n");
    EXPECT_EQ(NamesIn(dir.File("OK")), (std::vector<std::string>{"SAAA0000.CES", "SAAA0002.CES"}));
    // The new files go into "OK" alone; the sounds in the folder itself stay as they were,
    // including the two that were imported.
    for (const char* name : {"SAAA0000.CES", "SAAA0001.CES", "SAAA0002.CES"}) EXPECT_EQ(ReadFile(dir.File(name)), wrapped);
    EXPECT_EQ(ReadUInt32LE(ReadFile(dir.File("OK/SAAA0000.CES")), 0), wrapper::kTagCesSound);

    // An "OK" folder that cannot take the new files: each pair says why.
    std::filesystem::remove_all(dir.File("OK"));
    // A plain file takes the name of the folder, so every path below it fails with "Not a
    // directory".
    WriteFile(dir.File("OK"), Bytes{1});
    const CliResult blocked = RunCli({"ces-import", dir.Path()});
    EXPECT_EQ(blocked.out, "0 Files Imported!\n");
    EXPECT_NE(blocked.err.find(dir.File("SAAA0000.CES") + ": cannot write " + dir.File("OK/SAAA0000.CES") + ": Not a directory\n"),
              std::string::npos)
        << blocked.err;

    // An empty folder is a success with a count of 0, while a folder that does not exist gives 1,
    // and too few or too many arguments give 2.
    TempDir empty;
    const CliResult none = RunCli({"ces-import", empty.Path()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "0 Files Imported!\n");

    const CliResult missing = RunCli({"ces-import", dir.File("nowhere")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "No folder " + dir.File("nowhere") + ".\n");
    EXPECT_EQ(RunCli({"ces-import"}).exitCode, 2);
    EXPECT_EQ(RunCli({"ces-import", dir.Path(), dir.Path()}).exitCode, 2);
}
