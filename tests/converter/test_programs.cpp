// adxencd and adx2mp3 run as a user runs them: every option's effect on the stream, round trips
// through the project's decoders and a standard MP3 decoder, and bad input that must fail
// plainly without leaving a file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mpg123.h>
#include <unistd.h>

#include "converter/adx_codec.h"
#include "converter/u_adx2wav_alg.h"
#include "platform/child_process.h"
#include "tests/converter/adx_fixtures.h"

#ifdef MIRELANT_HAVE_TOOLKIT_DECODER
#include "media/adx_decoder.h"
#endif

using namespace mirelant;
using namespace mirelant::test;

namespace {

// A status of -1 covers both a program that could not be started and one that crashed. A check for
// 0 rejects both, but a check for "not 0" accepts them, so the bad-input test also looks for the
// program's name in the error text.
struct RunResult {
    int status = -1;
    std::string errors;  // what the program wrote to its error output
    std::string output;  // and to its standard output
};

// Runs a program of the build with an argument vector (no shell in between).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const TempDir&) {
    vantrel::ChildProcess child;
    RunResult result;
    // This early return leaves both texts empty, so a caller sees a failed start as -1 with
    // nothing said.
    if (!child.Start(std::string(MIRELANT_BIN_DIR) + "/" + program, args, vantrel::ChildProcess::kCapture)) return result;
    child.Wait();
    // The exit code is read only after a normal end, so a crash keeps the initial -1. The captured
    // texts are copied in either case, since they may tell how far the program got.
    if (!child.Crashed()) result.status = child.ExitCode();
    result.errors = child.ErrorText();
    result.output = child.OutputText();
    return result;
}

struct Decoded {
    AdxHeader header;
    Samples samples;  // interleaved, full gain
};

// EXPECT is used because gtest's ASSERT macros need a function returning void. A bad header
// therefore fails the test but still returns to the caller. Decoding depends on the error text:
// once one is set, the samples stay empty.
Decoded DecodeAdxFile(const std::string& path) {
    const Bytes file = ReadFile(path);
    Decoded d;
    std::string error;
    EXPECT_TRUE(ParseAdxHeader(file, d.header, error)) << error;
    if (error.empty()) d.samples = DecodeAdxStream(file, d.header);
    return d;
}

struct Mp3 {
    long rate = 0;
    int channels = 0;
    Samples samples;
};

// Decodes a whole MP3 to interleaved 16-bit samples at the stream's own rate and channel count. If
// no handle can be made or the file does not open, the result keeps rate 0 and 0 channels, which
// the callers' comparisons then reject.
Mp3 DecodeMp3(const std::string& path) {
    Mp3 out;
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    if (h == nullptr) return out;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(h, path.c_str()) == MPG123_OK) {
        int encoding = 0;
        mpg123_getformat(h, &out.rate, &out.channels, &encoding);
        // Clearing the accepted formats and then allowing a single one pins the decoder's output
        // to signed 16-bit. Without this it could deliver another encoding, and the cast of the
        // buffer below would misread it.
        mpg123_format_none(h);
        mpg123_format(h, out.rate, out.channels, MPG123_ENC_SIGNED_16);
        std::vector<unsigned char> buffer(65536);
        size_t done = 0;
        int rc = MPG123_OK;
        // MPG123_NEW_FORMAT announces the format and is no error, so reading goes on. MPG123_DONE
        // may arrive together with the last bytes, so that round still enters the body when
        // anything was delivered.
        while ((rc = mpg123_read(h, buffer.data(), buffer.size(), &done)) == MPG123_OK || rc == MPG123_NEW_FORMAT ||
               (rc == MPG123_DONE && done > 0)) {
            const auto* s = reinterpret_cast<const std::int16_t*>(buffer.data());
            // The count is in bytes, two to a sample: a full buffer of 65536 bytes adds 32768
            // values, which is 16384 stereo frames.
            out.samples.insert(out.samples.end(), s, s + done / 2);
            if (rc == MPG123_DONE) break;
        }
        mpg123_close(h);
    }
    // The handle is released here whether or not the open succeeded; only the close belongs to a
    // successful open.
    mpg123_delete(h);
    return out;
}

// The best SNR of `got` against `reference` over small shifts (a codec's delay).
double AlignedSnrDb(const Samples& reference, const Samples& got, int channels, int maxShift) {
    // This is also the result when there is nothing to compare: with no decoded samples the loop
    // breaks at shift 0, and -100 fails any threshold used here.
    double best = -100;
    for (int shift = 0; shift <= maxShift; ++shift) {
        // A shift counts frames, so whole frames are dropped and the channels stay in step: shift
        // 3 in stereo skips 6 values. Values are dropped only from the front of `got`, so a delay
        // is found but not a signal that starts too early.
        const std::size_t skip = static_cast<std::size_t>(shift) * channels;
        if (skip >= got.size()) break;
        best = std::max(best, SnrDb(reference, Samples(got.begin() + static_cast<std::ptrdiff_t>(skip), got.end())));
    }
    return best;
}

// Keeps the messages in order, so a test can compare the full list and also notice an extra
// message, not just a missing one.
struct RecordingReport final : ConversionReport {
    std::vector<std::string> messages;
    void SetLabels(const std::string&, const std::string&, const std::string&) override {}
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

constexpr std::uint32_t kSeconds = 1;

// The program of that name on the search path, or empty text.
std::string OnSearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Each turn takes one folder off the front and keeps the rest. "/usr/bin::/opt" gives
    // "/usr/bin", then an empty entry, read as the current folder, then "/opt". An unset PATH
    // becomes empty text and ends the search at once.
    for (std::string rest = path != nullptr ? path : ""; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs a program by its full path with an argument vector; its exit status.
int RunExternal(const std::string& program, const std::vector<std::string>& args) {
    // Unlike RunProgram, this takes a full path and captures no output, so the child's messages
    // are not available to the test. A failed start and a crash both give -1.
    vantrel::ChildProcess child;
    if (!child.Start(program, args)) return -1;
    child.Wait();
    return child.Crashed() ? -1 : child.ExitCode();
}

}  // namespace

// Each row encodes generated tones with its options, decodes the result and compares it with tones
// generated directly at the output rate. Channel choice, resampling and loop marks are thus
// checked against a reference that never passed through the encoder.
TEST(AdxEncd, EveryOptionShapesTheStream) {
    // Names the reference signal a row is compared with. Keep means the input's own channels,
    // which for mono input is the left signal alone; Doubled means that mono signal in both output
    // channels.
    enum class Expect { Keep, Left, Right, Mix, Doubled };
    struct Case {
        const char* name;
        int inChannels;
        std::uint32_t inRate;
        std::vector<std::string> options;
        int outChannels;
        std::uint32_t outRate;
        bool looping;
        Expect content;
    } cases[] = {
        {"stereo kept", 2, 22050, {}, 2, 22050, false, Expect::Keep},
        {"left", 2, 22050, {"-ch0"}, 1, 22050, false, Expect::Left},
        {"right", 2, 22050, {"-ch1"}, 1, 22050, false, Expect::Right},
        {"mono mix", 2, 22050, {"-ch3"}, 1, 22050, false, Expect::Mix},
        {"stereo", 2, 22050, {"-ch2"}, 2, 22050, false, Expect::Keep},
        {"mono made stereo", 1, 22050, {"-ch2"}, 2, 22050, false, Expect::Doubled},
        {"looping mono", 1, 32000, {"-lpa"}, 1, 32000, true, Expect::Keep},
        {"down to 11025, left", 2, 44100, {"-sf11025", "-ch0"}, 1, 11025, false, Expect::Left},
        {"up to 44100", 1, 22050, {"-sf44100"}, 1, 44100, false, Expect::Keep},
        {"all three", 2, 11025, {"-lpa", "-sf22050", "-ch3"}, 1, 22050, true, Expect::Mix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::size_t frames = kSeconds * c.inRate;
        const Samples left = TwoTones(frames, c.inRate, 440, 1000, 0.6);
        // The right channel uses other frequencies and another level than the left, so a swapped
        // or wrongly chosen channel gives a poor SNR instead of passing unnoticed.
        const Samples right = TwoTones(frames, c.inRate, 1700, 2500, 0.4, 1.0);
        WriteFile(dir.File("in.wav"), BuildPcmWav(c.inChannels, c.inRate, c.inChannels == 2 ? Interleave(left, right) : left));
        std::vector<std::string> args = {dir.File("in.wav"), dir.File("out.adx")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = RunProgram("adxencd", args, dir);
        // ASSERT leaves the whole test, so the rows after a failed run are not tried. Going on
        // would only read an output file that may not exist.
        ASSERT_EQ(run.status, 0) << run.errors;

        const Decoded d = DecodeAdxFile(dir.File("out.adx"));
        EXPECT_EQ(d.header.channels, c.outChannels);
        EXPECT_EQ(d.header.sampleRate, c.outRate);
        // The frame count scales with the rate: 44100 frames at 44100 Hz become 11025 at 11025 Hz.
        // The check below allows 2 samples either way for rounding in the resampler.
        const double expectedSamples = static_cast<double>(frames) * c.outRate / c.inRate;
        EXPECT_NEAR(d.header.totalSamples, expectedSamples, 2);
        EXPECT_EQ(d.header.looping, c.looping);
        // A looping stream must repeat as a whole: the loop starts at sample 0, ends at the last
        // sample, and its end byte is the length of the file.
        if (c.looping) {
            EXPECT_EQ(d.header.loopStartSample, 0u);
            EXPECT_EQ(d.header.loopEndSample, d.header.totalSamples);
            EXPECT_EQ(d.header.loopEndByte, ReadFile(dir.File("out.adx")).size());
        }

        // What each channel should hold, made afresh at the output rate.
        const std::size_t n = d.header.totalSamples;
        // The tones are made at the output rate and for the decoded length. The input samples
        // could not serve, because after resampling they differ in both number and spacing.
        const Samples l = TwoTones(n, c.outRate, 440, 1000, 0.6);
        const Samples r = TwoTones(n, c.outRate, 1700, 2500, 0.4, 1.0);
        Samples mix(n);
        // Two 16-bit samples are added as int, so the sum cannot overflow before it is halved. The
        // division drops the fraction toward zero: -3 and 0 give -1.
        for (std::size_t i = 0; i < n; ++i) mix[i] = static_cast<std::int16_t>((l[i] + r[i]) / 2);
        Samples expected;
        switch (c.content) {
            case Expect::Keep: expected = c.outChannels == 2 ? Interleave(l, r) : l; break;
            case Expect::Left: expected = l; break;
            case Expect::Right: expected = r; break;
            case Expect::Mix: expected = mix; break;
            case Expect::Doubled: expected = Interleave(l, l); break;
        }
        const double snr = SnrDb(expected, d.samples);
        std::printf("  %-22s SNR %.1f dB\n", c.name, snr);
        EXPECT_GE(snr, 25);
    }
}

// One encoded stream goes through two decoding paths, the full-gain stream decoder and the
// converter that writes a WAV file, so a fault in one decoder can be told from a fault in the
// encoder.
TEST(AdxEncd, WavToAdxAndBackKeepsTheSignalWithBothDecoders) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        TempDir dir;
        const Samples left = TwoTones(44100, 44100, 330, 2200, 0.7);
        const Samples right = TwoTones(44100, 44100, 150, 4000, 0.5);
        const Samples pcm = channels == 2 ? Interleave(left, right) : left;
        WriteFile(dir.File("in.wav"), BuildPcmWav(channels, 44100, pcm));
        ASSERT_EQ(RunProgram("adxencd", {dir.File("in.wav"), dir.File("x.adx")}, dir).status, 0);

        const double full = SnrDb(pcm, DecodeAdxFile(dir.File("x.adx")).samples);
        RecordingReport report;
        ConvertAdxToWavFile(dir.File("x.adx"), dir.File("back.wav"), report);
        // The conversion's outcome is read from its messages: exactly one, the success text, must
        // have been shown before the WAV file is worth reading.
        ASSERT_EQ(report.messages, std::vector<std::string>{kMsgConverted});
        const Wav back = ReadWav(ReadFile(dir.File("back.wav")));
        // The length must survive the round trip exactly, although the stream stores samples in
        // blocks of 32 and 44100 is no multiple of 32. Padding of the last block must not show up
        // in the output.
        EXPECT_EQ(back.samples.size(), pcm.size());
        // The converter's decoder plays at half the amplitude.
        const double converter = SnrDb(pcm, back.samples, 2.0);
        std::printf("  %d channel(s): full-gain decoder %.1f dB, converter's decoder (x2) %.1f dB\n", channels, full,
                    converter);
        EXPECT_GE(full, 30);
        EXPECT_GE(converter, 28);
#ifdef MIRELANT_HAVE_TOOLKIT_DECODER
        // The toolkit reads the encoder's streams too, and the converter gives about half its values.
        vantrel::Bytes image;
        const std::int32_t length = vantrel::DecodeAdxToWav(dir.File("x.adx"), 0, image);
        // The expected length is the 44-byte WAV header plus two bytes a value: one second of
        // stereo holds 88200 values, giving 176444 bytes.
        ASSERT_EQ(length, static_cast<std::int32_t>(44 + pcm.size() * 2));
        const Wav toolkit = ReadWav(Bytes(image.begin(), image.end()));
        const double toolkitSnr = SnrDb(pcm, toolkit.samples);
        const double halfOfToolkit = SnrDb(toolkit.samples, back.samples, 2.0);
        std::printf("  %d channel(s): toolkit decoder %.1f dB; converter x2 against toolkit %.1f dB\n", channels,
                    toolkitSnr, halfOfToolkit);
        EXPECT_GE(toolkitSnr, 30);
        EXPECT_GE(halfOfToolkit, 28);
#endif
    }
}

TEST(AdxEncd, AStandardDecoderReadsItsStreamsAsTheFixedCoefficientsDo) {
    // ffmpeg derives the coefficients from the header's cut-off and rate; the project's
    // decoders use the fixed ones. Both must give the same sound at every rate.
    const std::string ffmpeg = OnSearchPath("ffmpeg");
    // A machine without ffmpeg skips this test instead of failing it; the macro also returns, so
    // nothing below runs with an empty path.
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not on the search path: the standard decoder cannot be run";
    for (const std::uint32_t rate : {11025u, 22050u, 32000u, 44100u, 48000u}) {
        SCOPED_TRACE(rate);
        TempDir dir;
        const Samples left = TwoTones(rate, rate, 200, 1400, 0.6), right = TwoTones(rate, rate, 90, 3000, 0.5, 0.5);
        WriteFile(dir.File("in.wav"), BuildPcmWav(2, static_cast<std::int32_t>(rate), Interleave(left, right)));
        ASSERT_EQ(RunProgram("adxencd", {dir.File("in.wav"), dir.File("x.adx")}, dir).status, 0);
        // Raw interleaved 16-bit samples, no container to read.
        ASSERT_EQ(RunExternal(ffmpeg, {"-nostdin", "-v", "error", "-y", "-i", dir.File("x.adx"), "-f", "s16le", "-c:a", "pcm_s16le",
                                       dir.File("ffmpeg.raw")}),
                  0);
        const Decoded ours = DecodeAdxFile(dir.File("x.adx"));
        const Bytes raw = ReadFile(dir.File("ffmpeg.raw"));
        Samples theirs(raw.size() / 2);
        // The low byte comes first, whatever the host's byte order: 0x34 0x12 becomes 0x1234. The
        // cast then restores the sign, so 0xFF 0xFF becomes -1.
        for (std::size_t i = 0; i < theirs.size(); ++i) theirs[i] = static_cast<std::int16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
        ASSERT_GE(theirs.size(), ours.samples.size());
        const double snr = SnrDb(ours.samples, theirs);
        std::printf("  %u Hz: ffmpeg against the fixed coefficients %.1f dB\n", rate, snr);
        // Both sides decode the same coded stream, so the encoder's loss cancels out and the limit
        // can be higher than in the round-trip test. What remains is the difference in
        // coefficients and rounding.
        EXPECT_GE(snr, 36);
    }
}

TEST(Adx2Mp3, OutputDecodesWithAStandardMp3Decoder) {
    struct Case {
        int channels;
        std::uint32_t rate;
    } cases[] = {{2, 44100}, {1, 22050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        TempDir dir;
        const Samples left = TwoTones(c.rate, c.rate, 440, 1200, 0.5);
        const Samples right = TwoTones(c.rate, c.rate, 660, 1800, 0.5);
        const Samples pcm = c.channels == 2 ? Interleave(left, right) : left;
        WriteFile(dir.File("in.wav"), BuildPcmWav(c.channels, c.rate, pcm));
        ASSERT_EQ(RunProgram("adxencd", {dir.File("in.wav"), dir.File("s.adx")}, dir).status, 0);
        const RunResult run = RunProgram("adx2mp3", {dir.File("s.adx"), dir.File("s.mp3")}, dir);
        ASSERT_EQ(run.status, 0) << run.errors;

        const Mp3 mp3 = DecodeMp3(dir.File("s.mp3"));
        EXPECT_EQ(mp3.rate, static_cast<long>(c.rate));
        // These checks do not stop the test, so it may go on with 0 channels after a failed
        // decode. The frame count below therefore divides by at least 1.
        EXPECT_EQ(mp3.channels, c.channels);
        // Gapless information in the first frame lets the decoder give back the exact length.
        const auto frames = static_cast<long>(mp3.samples.size()) / std::max(1, mp3.channels);
        EXPECT_NEAR(frames, static_cast<long>(c.rate), 1152);
        // The reference is the decoded ADX stream rather than the original tones, so only the loss
        // of the MP3 step is measured. Up to 2400 frames of codec delay are tried.
        const double snr = AlignedSnrDb(DecodeAdxFile(dir.File("s.adx")).samples, mp3.samples, c.channels, 2400);
        std::printf("  %d channel(s): MP3 against the ADX stream %.1f dB, %ld frames\n", c.channels, snr, frames);
        EXPECT_GE(snr, 15);
        // The exact listing also shows that the conversion left no working file behind.
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>({"in.wav", "s.adx", "s.mp3"}));
    }
}

TEST(CompanionPrograms, BadInputFailsPlainlyAndLeavesNoFile) {
    TempDir fixtures;
    WriteFile(fixtures.File("good.wav"), BuildPcmWav(1, 22050, TwoTones(2000, 22050, 440, 880, 0.5)));
    Bytes eightBit = BuildPcmWav(1, 22050, Samples(100, 0));
    // Byte 34 of a plain WAV header is the low byte of the bits per sample. Only this field
    // changes, so the file is refused for its sample size and not for a broken structure.
    eightBit[34] = 8;
    WriteFile(fixtures.File("8bit.wav"), eightBit);
    WriteFile(fixtures.File("text.wav"), Bytes{'h', 'e', 'l', 'l', 'o'});
    // The encoder itself makes the good ADX file. Several rows below copy it or a damaged copy of
    // it, hence the ASSERT.
    ASSERT_EQ(RunProgram("adxencd", {fixtures.File("good.wav"), fixtures.File("good.adx")}, fixtures).status, 0);
    // One frame for each of three channels: well formed, but with more channels than the MP3
    // program accepts.
    WriteFile(fixtures.File("three.adx"), AdxStream(3, 22050, 32, {Frame(0), Frame(0), Frame(0)}));
    WriteFile(fixtures.File("empty.adx"), AdxStream(1, 22050, 0, {}));
    Bytes unsigned_ = ReadFile(fixtures.File("good.adx"));
    unsigned_[0x3A] = 'X';
    WriteFile(fixtures.File("nosig.adx"), unsigned_);

    struct Case {
        const char* name;
        const char* program;
        std::vector<std::string> inputs;  // copied into the test's folder first
        std::vector<std::string> args;    // "@" stands for the test's folder
    } cases[] = {
        {"encoder: missing input", "adxencd", {}, {"@/none.wav", "@/out"}},
        {"encoder: not a WAV file", "adxencd", {"text.wav"}, {"@/text.wav", "@/out"}},
        {"encoder: 8-bit samples", "adxencd", {"8bit.wav"}, {"@/8bit.wav", "@/out"}},
        {"encoder: unknown option", "adxencd", {"good.wav"}, {"@/good.wav", "@/out", "-sf48000"}},
        {"encoder: one path only", "adxencd", {"good.wav"}, {"@/good.wav"}},
        {"encoder: output over its input", "adxencd", {"good.wav"}, {"@/good.wav", "@/good.wav"}},
        {"encoder: output folder missing", "adxencd", {"good.wav"}, {"@/good.wav", "@/no/out"}},
        {"mp3: missing input", "adx2mp3", {}, {"@/none.adx", "@/out"}},
        {"mp3: not ADX", "adx2mp3", {"good.wav"}, {"@/good.wav", "@/out"}},
        {"mp3: no signature", "adx2mp3", {"nosig.adx"}, {"@/nosig.adx", "@/out"}},
        {"mp3: three channels", "adx2mp3", {"three.adx"}, {"@/three.adx", "@/out"}},
        {"mp3: no samples", "adx2mp3", {"empty.adx"}, {"@/empty.adx", "@/out"}},
        {"mp3: output over its input", "adx2mp3", {"good.adx"}, {"@/good.adx", "@/good.adx"}},
        {"mp3: extra argument", "adx2mp3", {"good.adx"}, {"@/good.adx", "@/out", "-x"}},
    };
    // Stands in "out" before each run. A failing program must leave it untouched, so opening the
    // output before the input has been checked would be caught.
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> expectedFiles = {"out"};
        for (const std::string& in : c.inputs) {
            WriteFile(dir.File(in), ReadFile(fixtures.File(in)));
            expectedFiles.push_back(in);
        }
        // The listing is compared in order, so the expected names are sorted to match it.
        std::sort(expectedFiles.begin(), expectedFiles.end());
        WriteFile(dir.File("out"), earlier);
        std::vector<std::string> args = c.args;
        // Only a leading "@" is replaced: "@/out" becomes the folder's path plus "/out", while
        // "-x" stays as it is.
        for (std::string& a : args)
            if (a.starts_with("@")) a = dir.Path() + a.substr(1);
        const RunResult run = RunProgram(c.program, args, dir);
        EXPECT_NE(run.status, 0);
        // A non-zero status alone would also accept a program that never started. Such a run has
        // no error text, so requiring the program's name rules it out.
        EXPECT_NE(run.errors.find(c.program), std::string::npos) << run.errors;
        // Prints the first line only. Without a line break, find gives npos, adding 1 wraps to 0,
        // and nothing is printed.
        std::printf("  %-32s -> %s", c.name, run.errors.substr(0, run.errors.find('\n') + 1).c_str());
        EXPECT_EQ(ReadFile(dir.File("out")), earlier);
        // This matters most for the rows whose output path is their input: the refusal must come
        // before anything is written.
        for (const std::string& in : c.inputs) EXPECT_EQ(ReadFile(dir.File(in)), ReadFile(fixtures.File(in)));
        EXPECT_EQ(NamesIn(dir.Path()), expectedFiles);
    }
}

TEST(CompanionPrograms, PathsWithQuotesAndSpacesStayOneArgument) {
    TempDir dir;
    const std::string wav = dir.File("my \"voice\" 1.wav");
    const std::string adx = dir.File("out put's \"x\" -lpa.adx");
    const std::string mp3 = dir.File("a \" b.mp3");
    WriteFile(wav, BuildPcmWav(1, 22050, TwoTones(4000, 22050, 440, 880, 0.5)));
    ASSERT_EQ(RunProgram("adxencd", {wav, adx}, dir).status, 0);
    EXPECT_FALSE(DecodeAdxFile(adx).header.looping);  // "-lpa" inside a name is no option
    ASSERT_EQ(RunProgram("adx2mp3", {adx, mp3}, dir).status, 0);
    EXPECT_GT(DecodeMp3(mp3).samples.size(), 3000u);
}

TEST(CompanionPrograms, AnOutputNameAtTheLimitIsWritten) {
    // A name of 250 characters fits the file system; the file written beside it must fit too.
    TempDir dir;
    const std::string wav = dir.File("in.wav");
    // 246 letters and ".adx" make 250 characters. With the usual limit of 255 bytes a name, only 5
    // remain for whatever a temporary name adds.
    const std::string adx = dir.File(std::string(246, 'a') + ".adx");
    WriteFile(wav, BuildPcmWav(1, 22050, TwoTones(2000, 22050, 440, 880, 0.5)));
    ASSERT_EQ(RunProgram("adxencd", {wav, adx}, dir).status, 0);
    EXPECT_GT(ReadFile(adx).size(), 100u);
}

TEST(Adx2Mp3, StreamEndingEarlyIsConvertedWithAWarning) {
    TempDir dir;
    WriteFile(dir.File("in.wav"), BuildPcmWav(1, 22050, TwoTones(22050, 22050, 440, 880, 0.5)));
    ASSERT_EQ(RunProgram("adxencd", {dir.File("in.wav"), dir.File("a.adx")}, dir).status, 0);
    Bytes adx = ReadFile(dir.File("a.adx"));
    // A mono frame takes 18 bytes and holds 32 samples. The header still promises 22050 samples,
    // about 690 frames, so the stream stops well before its stated end.
    adx.resize(kAdxEncodedDataOffset + 18 * 300 + 5);  // 300 whole frames and a torn one
    WriteFile(dir.File("cut.adx"), adx);
    const RunResult run = RunProgram("adx2mp3", {dir.File("cut.adx"), dir.File("cut.mp3")}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.errors.find("warning"), std::string::npos);
    const Mp3 mp3 = DecodeMp3(dir.File("cut.mp3"));
    // The 300 whole frames give 9600 samples. The tolerance is one MP3 frame of 1152 samples, so
    // the torn frame's 32 at most do not matter either way.
    EXPECT_NEAR(static_cast<double>(mp3.samples.size()), 300 * 32, 1152);
}

TEST(CompanionPrograms, HelpAskedForIsTheUsageAndWhatTheProgramDoes) {
    TempDir dir;
    for (const char* program : {"adxencd", "adx2mp3"})
        for (const char* option : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(program) + " " + option);
            const RunResult run = RunProgram(program, {option}, dir);
            EXPECT_EQ(run.status, 0);
            // Help that was asked for belongs on standard output alone; the bare run below expects
            // the reverse, with the usage on the error output.
            EXPECT_EQ(run.errors, "");
            // rfind with position 0 can match only at the very start, so this tests for a prefix.
            EXPECT_EQ(run.output.rfind(std::string("usage: ") + program + " ", 0), 0u) << run.output;
            // A description follows the usage and a blank line.
            const std::size_t blank = run.output.find("\n\n");
            // This must stop the test: npos plus 20 would wrap to a small number, and the length
            // check below would pass without any description.
            ASSERT_NE(blank, std::string::npos) << run.output;
            EXPECT_GT(run.output.size(), blank + 20) << run.output;
        }
    // Without arguments the usage is an error, as before.
    const RunResult bare = RunProgram("adxencd", {}, dir);
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.errors.rfind("usage: adxencd ", 0), 0u);
    EXPECT_EQ(bare.output, "");
}

TEST(CompanionPrograms, ReadMeLiesBesideThePrograms) {
    EXPECT_TRUE(Exists(std::string(MIRELANT_BIN_DIR) + "/LEIAME-Mirelant.txt"));
}
