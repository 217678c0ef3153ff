// afsvantrel adx2wav, inflate, deflate and spf-import, run as scripts run them: what they
// print, their exit codes, and that a failed run leaves every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "media/compressed_wrapper.h"
#include "media/wav_image.h"
#include "testkit/adx_builder.h"
#include "testkit/afs_builder.h"
#include "tests/cli/support/run_cli.h"
#include "testkit/host_system.h"

using namespace vantrel;
using namespace vantrel::testkit;

namespace {

// Runs the sound commands on small files built in memory and compares exit codes, exact messages
// and output bytes. Helpers make the inputs: one wraps content in a compressed wrapper, another
// puts an encoded ADX stream behind a content header and wraps the result. Decoded sound is
// checked against the samples the test encoder hands back, turned into a WAV image. In the failure
// tables the output file is filled with known bytes before each run and must still hold them
// afterwards. Folder listings at the end of tests catch stray files left beside the outputs.
Bytes Wrap(const Bytes& content, std::uint32_t tag) {
    Bytes w;
    // A non-fatal check, because the ASSERT macros return without a value and cannot be used in a
    // function that returns Bytes.
    EXPECT_GT(DeflateBufferToWrapper(content, tag, w), 0);
    return w;
}

// An SPF: a 32-byte content header, a short stream at 0x20 of the content, wrapped.
Bytes MakeSpf(std::int32_t channels, std::int32_t rate) {
    AdxStreamOptions o;
    o.channels = channels;
    o.sampleRate = rate;
    const Bytes stream = EncodeAdx(TestTone(channels, 100, rate), o);
    Bytes content(32, 0);
    // The content header tells where the stream is: its length at offset 12 and its start, 32, at
    // offset 16. The stream is appended right after the 32 header bytes, so the two must agree.
    WriteInt32LE(content, 12, static_cast<std::int32_t>(stream.size()));
    WriteInt32LE(content, 16, 32);
    content.insert(content.end(), stream.begin(), stream.end());
    return Wrap(content, 0x10700);
}

// A file the user already has under the output's name.
const Bytes kEarlier = Pattern(321, 6);

}  // namespace

// Decodes the same stream twice, once from the middle of a file and once from its start, and
// expects the same WAV both times.
TEST(CliSound, Adx2WavWritesTheDecodedStream) {
    TempDir dir;
    AdxStreamOptions o;
    o.channels = 2;
    o.sampleRate = 32000;
    std::vector<std::int16_t> expected;
    // ADX is lossy, so the result cannot be compared with the tone itself. The encoder fills
    // expected with the samples that decoding must give.
    const Bytes stream = EncodeAdx(TestTone(2, 1000, 32000), o, &expected);
    Bytes file(100, 0xAA);  // the stream as a sub-file at offset 100
    file.insert(file.end(), stream.begin(), stream.end());
    WriteFile(dir.File("in.bin"), file);
    WriteFile(dir.File("bare.adx"), stream);
    WriteFile(dir.File("out.wav"), kEarlier);  // replaced whole

    // The option stands between the two file names here, so the parser must not take 100 for the
    // output.
    const CliResult at = RunCli({"adx2wav", dir.File("in.bin"), "--offset", "100", dir.File("out.wav")});
    EXPECT_EQ(at.exitCode, 0) << at.err;
    EXPECT_EQ(at.out, "");
    EXPECT_EQ(ReadFile(dir.File("out.wav")), MakeWavImage(2, 32000, expected));
    const CliResult bare = RunCli({"adx2wav", dir.File("bare.adx"), dir.File("bare.wav")});
    EXPECT_EQ(bare.exitCode, 0) << bare.err;
    EXPECT_EQ(ReadFile(dir.File("bare.wav")), MakeWavImage(2, 32000, expected));
    // The exact listing also shows that no temporary file remains after the output was replaced.
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"bare.adx", "bare.wav", "in.bin", "out.wav"}));
}

TEST(CliSound, Adx2WavFailuresLeaveTheOutputAlone) {
    TempDir dir;
    WriteFile(dir.File("not.adx"), Pattern(200));
    // The second frame's first sum leaves 32 bits: the stream is damaged.
    const Bytes loud = AdxFrame(-32768, std::vector<int>{8});
    // An ADX frame of 18 bytes is a 2-byte scale and 32 four-bit samples. With 64 samples
    // declared, the decoder has to go on from this silent frame into the damaged one, so the
    // failure comes after some samples were already decoded.
    Bytes frames(18, 0);
    frames.insert(frames.end(), loud.begin(), loud.end());
    WriteFile(dir.File("damaged.adx"), BuildAdxFromFrames({}, 64, frames));
    const std::string out = dir.File("out.wav");
    struct Case {
        std::vector<std::string> args;
        int code;
        // Compared in full, line break included, so any additional output on standard error fails
        // the row.
        std::string err;
    } cases[] = {
        {{"adx2wav", dir.File("not.adx"), out}, 1, "No ADX stream at offset 0 of " + dir.File("not.adx") + ".\n"},
        {{"adx2wav", dir.File("not.adx"), "--offset", "7", out}, 1, "No ADX stream at offset 7 of " + dir.File("not.adx") + ".\n"},
        {{"adx2wav", dir.File("missing.adx"), out}, 1, "No ADX stream at offset 0 of " + dir.File("missing.adx") + ".\n"},
        {{"adx2wav", dir.File("damaged.adx"), out}, 1, "The ADX stream at offset 0 of " + dir.File("damaged.adx") + " is damaged.\n"},
        {{"adx2wav", out, out}, 1, "OUT.wav may not be the input file.\n"},
        {{"adx2wav", dir.File("not.adx"), "--offset", "-1", out}, 2, "usage: afsvantrel adx2wav INPUT [--offset N] OUT.wav\n"},
        {{"adx2wav", dir.File("not.adx"), "--offset", "ten", out}, 2, "usage: afsvantrel adx2wav INPUT [--offset N] OUT.wav\n"},
        {{"adx2wav", dir.File("not.adx"), out, "--offset"}, 2, "usage: afsvantrel adx2wav INPUT [--offset N] OUT.wav\n"},
        {{"adx2wav", dir.File("not.adx")}, 2, "usage: afsvantrel adx2wav INPUT [--offset N] OUT.wav\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // Written anew for each row, so a row that spoils the file cannot affect the next. It also
        // gives the row that names out as both input and output an existing file to refuse.
        WriteFile(out, kEarlier);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(out), kEarlier);
    }
    // An output that cannot be written: reported, and nothing is left in its folder.
    const Bytes good = EncodeAdx(TestTone(1, 100, 22050), {});
    WriteFile(dir.File("good.adx"), good);
    std::filesystem::create_directory(dir.File("taken"));
    // The input is good and decodes, so this run gets as far as writing. A folder under the
    // output's name then makes the write fail.
    const CliResult r = RunCli({"adx2wav", dir.File("good.adx"), dir.File("taken")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Can't write to file " + dir.File("taken") + ": Is a directory.\n");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"damaged.adx", "good.adx", "not.adx", "out.wav", "taken"}));
}

// Packs and unpacks the same content under two tags, given with and without the 0x prefix; both
// are read as hexadecimal.
TEST(CliSound, InflateAndDeflateRoundTrip) {
    TempDir dir;
    const Bytes content = Pattern(5000, 2);
    WriteFile(dir.File("content.bin"), content);
    WriteFile(dir.File("sound.spf"), kEarlier);  // replaced whole

    for (const char* tag : {"10700", "0x10C00"}) {
        SCOPED_TRACE(tag);
        const CliResult packed = RunCli({"deflate", dir.File("content.bin"), dir.File("sound.spf"), "--tag", tag});
        EXPECT_EQ(packed.exitCode, 0) << packed.err;
        const Bytes w = ReadFile(dir.File("sound.spf"));
        // Stops the test before w.size() - 32 could wrap around on a file shorter than the header.
        ASSERT_GT(w.size(), 32u);
        // deflate prints the compressed size without the 32-byte wrapper header, whereas inflate
        // below prints the unpacked size, 5000.
        EXPECT_EQ(packed.out, std::to_string(w.size() - 32) + "\n");
        // The wrapper starts with the tag as a little-endian number, and offset 8 holds the length
        // of the unpacked content.
        EXPECT_EQ(ReadUInt32LE(w, 0), std::string(tag) == "10700" ? 0x10700u : 0x10C00u);
        EXPECT_EQ(ReadInt32LE(w, 8), 5000);

        const CliResult back = RunCli({"inflate", dir.File("sound.spf"), dir.File("back.bin")});
        EXPECT_EQ(back.exitCode, 0) << back.err;
        EXPECT_EQ(back.out, "5000\n");
        EXPECT_EQ(ReadFile(dir.File("back.bin")), content);
    }
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"back.bin", "content.bin", "sound.spf"}));
}

// Covers damaged and missing inputs, an output that is also the input, and malformed tags.
TEST(CliSound, InflateAndDeflateFailuresLeaveTheOutputAlone) {
    TempDir dir;
    Bytes corrupt = Wrap(Pattern(500), 0x10700);
    // Byte 40 is the ninth byte after the 32-byte header, so the header stays valid and the
    // failure comes from the compressed data.
    corrupt[40] ^= 0xFF;
    WriteFile(dir.File("corrupt.w"), corrupt);
    Bytes noLength = Wrap(Pattern(500), 0x10700);
    // Here the compressed data is intact and only the header's number at offset 4 is cleared. The
    // command reports it with the same zlib result as corrupt data, -3, a data error.
    WriteInt32LE(noLength, 4, 0);
    WriteFile(dir.File("nolength.w"), noLength);
    WriteFile(dir.File("in.bin"), Pattern(100));
    const std::string out = dir.File("out_000");
    // The output named through a link: still the same file.
    const std::string link = dir.File("link");
    // The link is made before out exists; the loop creates its target. Where links cannot be made
    // this is false, and the rows that use it are left out.
    const bool linked = testkit::MakeSymlink(out, link);
    const std::string deflateUsage = "usage: afsvantrel deflate INPUT OUT --tag HEX\n";
    struct Case {
        std::vector<std::string> args;
        int code;
        // Among the tags, 100000000 is nine hexadecimal digits, one more than 32 bits can hold,
        // and is refused as a usage error like the text that is not a number.
        std::string err;
    } cases[] = {
        {{"inflate", dir.File("corrupt.w"), out}, 1, "Can't extract " + dir.File("corrupt.w") + " (zlib result -3).\n"},
        {{"inflate", dir.File("nolength.w"), out}, 1, "Can't extract " + dir.File("nolength.w") + " (zlib result -3).\n"},
        {{"inflate", dir.File("missing.w"), out}, 1, "Can't open file " + dir.File("missing.w") + ".\n"},
        {{"inflate", out, out}, 1, "OUT may not be the wrapper file.\n"},
        {{"inflate", link, out}, 1, "OUT may not be the wrapper file.\n"},
        {{"deflate", out, out, "--tag", "1"}, 1, "Will not write over " + out + " itself.\n"},
        {{"deflate", link, out, "--tag", "1"}, 1, "Will not write over " + link + " itself.\n"},
        {{"inflate", dir.File("corrupt.w")}, 2, "usage: afsvantrel inflate WRAPPER OUT\n"},
        {{"deflate", dir.File("missing.bin"), out, "--tag", "10700"}, 1,
         "Can't read " + dir.File("missing.bin") + " or write " + out + ": No such file or directory.\n"},
        {{"deflate", dir.File("in.bin"), out}, 2, deflateUsage},
        {{"deflate", dir.File("in.bin"), out, "--tag"}, 2, deflateUsage},
        {{"deflate", dir.File("in.bin"), out, "--tag", "xyz"}, 2, deflateUsage},
        {{"deflate", dir.File("in.bin"), out, "--tag", "-1"}, 2, deflateUsage},
        {{"deflate", dir.File("in.bin"), out, "--tag", "100000000"}, 2, deflateUsage},
    };
    for (const Case& c : cases) {
        // Without the link on disk these rows would fail for a missing input and not for naming
        // the output twice.
        if (!linked && std::find(c.args.begin(), c.args.end(), link) != c.args.end()) continue;
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        WriteFile(out, kEarlier);
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(out), kEarlier);
    }
    // The skip comes last because it ends the test: the other rows have run by then, and a failure
    // among them is still reported.
    if (!linked) {
        EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"corrupt.w", "in.bin", "nolength.w", "out_000"}));
        GTEST_SKIP() << "the rows naming a file through a link: " << testkit::kNoSymlinks;
    }
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"corrupt.w", "in.bin", "link", "nolength.w", "out_000"}));
}

// Gives a folder with one matching pair, an SPF without a partner and a pair with different sample
// rates. The names of the pairs differ in case, so SPF and ADX are matched without regard to it.
TEST(CliSound, SpfImportCountsAndNamesTheFailures) {
    TempDir dir;
    const Bytes spf = MakeSpf(1, 24000);
    AdxStreamOptions o;
    o.sampleRate = 24000;
    std::vector<std::int16_t> expected;
    WriteFile(dir.File("200a1000.spf"), spf);
    // The new sound has 700 samples where the SPF's own has 100, so the import has to replace the
    // stream with a longer one and not just overwrite it in place.
    WriteFile(dir.File("200A1000.ADX"), EncodeAdx(TestTone(1, 700, 24000), o, &expected));
    WriteFile(dir.File("LONE.SPF"), spf);  // no ADX: not counted, not named
    WriteFile(dir.File("RATE.SPF"), spf);
    // From here on the options encode at 48000, against the 24000 of the SPF, which makes this
    // pair fail.
    o.sampleRate = 48000;
    WriteFile(dir.File("rate.adx"), EncodeAdx(TestTone(1, 700, 48000), o));

    const CliResult r = RunCli({"spf-import", dir.Path()});
    // A pair that fails does not fail the command: it exits with 0, counts only the imported file
    // and names the other on standard error.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1 Files Imported!\n");
    EXPECT_EQ(r.err, dir.File("RATE.SPF") + ": the sample rates differ\n");
    EXPECT_EQ(ReadFile(dir.File("LONE.SPF")), spf);
    EXPECT_EQ(ReadFile(dir.File("RATE.SPF")), spf);
    // The imported SPF's stream, taken out again, decodes to the imported sound.
    const CliResult content = RunCli({"inflate", dir.File("200a1000.spf"), dir.File("content.bin")});
    ASSERT_EQ(content.exitCode, 0) << content.err;
    Bytes wav = ReadFile(dir.File("content.bin"));
    // Drops the 32-byte content header, so that the ADX stream starts at offset 0, where adx2wav
    // looks when no offset is given.
    wav.erase(wav.begin(), wav.begin() + 32);
    WriteFile(dir.File("stream.adx"), wav);
    ASSERT_EQ(RunCli({"adx2wav", dir.File("stream.adx"), dir.File("stream.wav")}).exitCode, 0);
    EXPECT_EQ(ReadFile(dir.File("stream.wav")), MakeWavImage(1, 24000, expected));

    // A folder without SPF files imports nothing; a folder that is not there is an error.
    TempDir empty;
    // An empty folder is a successful run with a count of 0, so scripts can tell it from a missing
    // folder by the exit code.
    const CliResult none = RunCli({"spf-import", empty.Path()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(none.out, "0 Files Imported!\n");
    const CliResult missing = RunCli({"spf-import", dir.File("nowhere")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "No folder " + dir.File("nowhere") + ".\n");
    EXPECT_EQ(missing.out, "");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"spf-import"},
                                                 std::vector<std::string>{"spf-import", ""},
                                                 std::vector<std::string>{"spf-import", "a", "b"}}) {
        const CliResult usage = RunCli(args);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_EQ(usage.err, "usage: afsvantrel spf-import FOLDER\n");
    }
}
