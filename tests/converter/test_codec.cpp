// The companion programs' codec: the encoder against both decoders, the limits it keeps, the
// header it writes, the WAV reader's chunk walking and the encoder's option parsing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "converter/adx_codec.h"
#include "converter/adxencd.h"
#include "converter/u_adx2wav_alg.h"
#include "converter/wav_reader.h"
#include "tests/converter/adx_fixtures.h"

using namespace mirelant;
using namespace mirelant::test;

namespace {

// Encodes one channel and returns the frames.
Bytes EncodeChannel(const Samples& signal) {
    // One encoder serves the whole signal, because its prediction history carries over from frame
    // to frame; a fresh one for each frame would lose step with the decoders, which keep theirs.
    AdxFrameEncoder encoder;
    Bytes frames;
    for (std::size_t at = 0; at < signal.size(); at += 32) {
        // Zeroed anew for each frame, so a short last block is filled up with silence: 100 samples
        // give four frames, the last with 4 samples and 28 zeros.
        std::int16_t block[32] = {};
        std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(32, signal.size() - at), block);
        std::uint8_t frame[18];
        encoder.Encode(block, frame);
        frames.insert(frames.end(), frame, frame + 18);
    }
    return frames;
}

// Each 18-byte frame becomes 32 samples, decoded in order with one shared history. The final
// resize cuts off the silence that EncodeChannel added to fill the last frame.
Samples DecodeFullGain(const Bytes& frames, std::size_t count) {
    Samples out(frames.size() / 18 * 32);
    AdxHistory history;
    for (std::size_t f = 0; f < frames.size() / 18; ++f) DecodeAdxFrame(&frames[f * 18], history, &out[f * 32], 1);
    out.resize(count);
    return out;
}

// The same walk as DecodeFullGain through the converter's decoder, whose history has its own type.
// The result is at half amplitude, so a comparison with the source has to allow for a factor of 2.
Samples DecodeHalfGain(const Bytes& frames, std::size_t count) {
    Samples out(frames.size() / 18 * 32);
    ChannelHistory history;
    for (std::size_t f = 0; f < frames.size() / 18; ++f) DecodeConverterFrame(&frames[f * 18], history, &out[f * 32]);
    out.resize(count);
    return out;
}

// The seed fixes the sequence, so a failing case repeats on the next run. The amplitude must not
// exceed 32767, or the cast to 16 bits would wrap.
Samples Noise(std::size_t n, int amplitude, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    Samples s(n);
    for (auto& v : s) v = static_cast<std::int16_t>(d(random));
    return s;
}

// The coefficients a standard decoder derives from a header's cut-off f and rate R, written
// here on their own: a = √2 − cos(2πf/R), b = √2 − 1, c = (a − √((a + b)(a − b))) / b; 2c and
// c² with 12 fraction bits.
struct Derived {
    // Both are held as positive numbers; the decoder subtracts the c2 term.
    int c1 = 0, c2 = 0;
};
// For a cut-off of 500 at 44100 Hz: a = 0.41675, b = 0.41421, c = 0.89529, which gives 7334 and
// 3283. The root is real because a − b = 1 − cos(2πf/R) is never below 0.
Derived StandardCoefficients(std::uint32_t cutOff, std::uint32_t rate) {
    const double a = std::sqrt(2.0) - std::cos(2.0 * 3.141592653589793 * cutOff / rate);
    const double b = std::sqrt(2.0) - 1.0;
    const double c = (a - std::sqrt((a + b) * (a - b))) / b;
    return {static_cast<int>(std::lrint(c * 2.0 * 4096)), static_cast<int>(std::lrint(c * c * 4096))};
}

// Decodes frames as such a decoder does: d·scale + (c1·h1 − c2·h2) / 4096, rounded down.
Samples DecodeDerived(const Bytes& frames, std::size_t count, Derived k) {
    Samples out;
    std::int32_t h1 = 0, h2 = 0;
    for (std::size_t f = 0; f + 18 <= frames.size(); f += 18) {
        // The scale is stored high byte first.
        const auto scale = static_cast<std::int16_t>((frames[f] << 8) | frames[f + 1]);
        for (int j = 0; j < 32; ++j) {
            // The earlier sample of each pair sits in the high four bits. The next line turns 8 to
            // 15 into −8 to −1.
            const int nibble = (frames[f + 2 + j / 2] >> (j % 2 == 0 ? 4 : 0)) & 0x0F;
            const std::int32_t d = nibble >= 8 ? nibble - 16 : nibble;
            // The sum fits a 32-bit int: c is at most 1, so even 8 · 32768 · 4096 + 8192 · 32768 +
            // 4096 · 32768 stays below 1.5 · 10^9. The shift rounds down, also for negative sums.
            const std::int32_t s = std::clamp((d * scale * 4096 + k.c1 * h1 - k.c2 * h2) >> 12, -32768, 32767);
            // The history takes the clamped sample, the one that is put out; feeding back the
            // unclamped sum would drift away from the other decoders after any clipping.
            h2 = h1;
            h1 = s;
            out.push_back(static_cast<std::int16_t>(s));
        }
    }
    out.resize(std::min(out.size(), count));
    return out;
}

}  // namespace

TEST(AdxHeader, DecodersDerivingTheirCoefficientsFromTheCutOffReadWhatTheFixedOnesRead) {
    for (const std::uint32_t rate : {11025u, 22050u, 32000u, 44100u, 48000u}) {
        SCOPED_TRACE(rate);
        const Bytes header = MakeAdxHeader(1, rate, rate, false);
        // The cut-off is a 16-bit field with its high byte first: 0x01 0xF4 reads as 500.
        const std::uint32_t cutOff = (header[0x10] << 8) | header[0x11];
        const Derived k = StandardCoefficients(cutOff, rate);
        // The fixed pair is 7334 and 3284 in 4096ths; no cut-off gives both, but the gain at low
        // frequencies, 1 − c1 + c2, is the fixed pair's within one 4096th.
        EXPECT_LE(std::abs((k.c1 - k.c2) - (7334 - 3284)), 1) << k.c1 << " " << k.c2;
        // The two coefficients move together: when c changes by a little, 2c changes by twice that
        // and c² by about 1.8 times. A wrong cut-off therefore shows here long before it shows in
        // their difference.
        EXPECT_LE(std::abs(k.c1 - 7334) + std::abs(k.c2 - 3284), 24) << k.c1 << " " << k.c2;

        Samples signal = TwoTones(rate, rate, 180, 1300, 0.5);
        const Samples noise = Noise(signal.size(), 1500, rate);
        // Half-scale tones plus noise of at most 1500 stay within 16 bits, so the cast loses
        // nothing.
        for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<std::int16_t>(signal[i] + noise[i]);
        const Bytes frames = EncodeChannel(signal);
        const Samples fixed = DecodeFullGain(frames, signal.size());
        const double agree = SnrDb(fixed, DecodeDerived(frames, signal.size(), k));
        // Decoding with the coefficients for 500 Hz at this rate is only printed for comparison;
        // no check depends on it.
        const double at500 = SnrDb(fixed, DecodeDerived(frames, signal.size(), StandardCoefficients(500, rate)));
        std::printf("  %u Hz: cut-off %u, coefficients %d %d, against the fixed ones %.1f dB (500 Hz: %.1f dB)\n", rate,
                    cutOff, k.c1, k.c2, agree, at500);
        // The reference is the fixed decoder's output, not the source signal, so the coding noise
        // common to both does not count. 36 dB means that the two differ by about 1/63 of the
        // signal's level.
        EXPECT_GE(agree, 36);
    }
    EXPECT_EQ(AdxCutOffFor(0), 500);  // no rate to scale to
}

TEST(AdxEncoder, BothDecodersGetTheSignalBack) {
    struct Case {
        const char* name;
        Samples signal;
        // The lowest signal-to-noise ratio each decoder may give. White noise has a low limit
        // because its samples do not depend on one another, so prediction gains nothing.
        double minFullGainDb, minConverterDb;
    } cases[] = {
        {"speech-like tones at half scale", TwoTones(22050, 22050, 440, 3000, 0.5), 30, 30},
        {"near full scale", TwoTones(22050, 44100, 200, 5000, 0.98), 30, 30},
        // At half gain the floor's rounding builds up through the predictor into a small offset,
        // which only a very quiet signal notices.
        {"quiet", TwoTones(22050, 22050, 300, 1200, 0.01), 40, 8},
        {"white noise", Noise(22050, 12000, 7), 13, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes frames = EncodeChannel(c.signal);
        const double full = SnrDb(c.signal, DecodeFullGain(frames, c.signal.size()));
        // The converter's own decoder gives half the amplitude.
        const double half = SnrDb(c.signal, DecodeHalfGain(frames, c.signal.size()), 2.0);
        std::printf("  %-32s full gain %.1f dB, converter (x2) %.1f dB\n", c.name, full, half);
        EXPECT_GE(full, c.minFullGainDb);
        EXPECT_GE(half, c.minConverterDb);
    }
}

TEST(AdxEncoder, NoPredictionSumLeavesThe32BitRange) {
    // Decoders that refuse a sum outside the signed 32-bit range must read every frame written,
    // even for the harshest input: full-scale square waves, clipped noise and sudden steps.
    Samples square(4096), steps(4096);
    for (std::size_t i = 0; i < square.size(); ++i) {
        // With a sign change at every sample, h1 and h2 have opposite signs and the two prediction
        // terms add up instead of cancelling: as much as (29336 + 13136) · 32768, about 1.39 ·
        // 10^9, before the nibble's share.
        square[i] = (i % 2 == 0) ? 32767 : -32768;
        // 37 shares no factor with the frame length of 32, so the jumps move through all positions
        // in a frame: the first falls on sample 5 of its frame, the next on 10, then 15.
        steps[i] = ((i / 37) % 2 == 0) ? 32767 : -32768;
    }
    for (const Samples& signal : {square, steps, Noise(4096, 32767, 3)}) {
        const Bytes frames = EncodeChannel(signal);
        // 64 bits wide, so that a sum beyond the 32-bit range is seen by the checks below instead
        // of overflowing in the test itself.
        std::int64_t h1 = 0, h2 = 0;
        for (std::size_t f = 0; f < frames.size() / 18; ++f) {
            const auto scale = static_cast<std::int16_t>((frames[f * 18] << 8) | frames[f * 18 + 1]);
            ASSERT_LE(scale, kAdxMaxScale);
            for (int i = 0; i < 32; ++i) {
                const std::uint8_t byte = frames[f * 18 + 2 + i / 2];
                int n = i % 2 == 0 ? byte >> 4 : byte & 15;
                if (n >= 8) n -= 16;
                // 29336 and 13136 are 4 · 7334 and 4 · 3284: the same fixed pair, here with 14
                // fraction bits instead of 12. The range is checked on this raw sum, before the
                // shift and the clamp.
                const std::int64_t sum = std::int64_t{n} * 16384 * scale + 29336 * h1 - 13136 * h2;
                ASSERT_GE(sum, INT32_MIN);
                ASSERT_LE(sum, INT32_MAX);
                h2 = h1;
                h1 = std::clamp<std::int64_t>(sum >> 14, -32768, 32767);
            }
        }
    }
}

// The closed loop written the plain way: every trial scale quantised with a division per
// sample, the winner quantised once more. The encoder must choose exactly what this chooses.
Bytes ReferenceEncode(const Samples& signal) {
    // For each frame, the largest prediction error sets a base scale, eleven scales around it are
    // tried from the same history, and the one with the least squared error is written. Samples
    // after the last whole frame are left out, whereas EncodeChannel pads them, so callers must
    // pass a multiple of 32.
    AdxHistory history;
    Bytes frames;
    // Gives the sample a decoder would produce for nibble n, with the same rounding down and
    // clamping, so that errors are measured on what is really heard.
    const auto rebuild = [](int n, int scale, std::int64_t prediction) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>((n * 16384 * std::int64_t{scale} + prediction) >> 14, -32768, 32767));
    };
    // Quantises 32 samples at one scale and returns the squared error. It moves the history it is
    // given forward, so trials must pass a copy.
    const auto quantise = [&](const std::int16_t* x, AdxHistory& h, int scale, std::int8_t* nibbles) {
        std::int64_t error = 0;
        for (int i = 0; i < 32; ++i) {
            const std::int64_t prediction = std::int64_t{kAdxCoef1} * h.h1 - std::int64_t{kAdxCoef2} * h.h2;
            // The exact, fractional nibble that would hit the sample. With an empty history, scale
            // 100 and a sample of 250 it is 2.5.
            const double wanted = (std::int64_t{x[i]} * 16384 - prediction) / (16384.0 * scale);
            // Clamped while still a double, so the cast to int stays in range however far off the
            // sample is.
            int best = static_cast<int>(std::clamp(std::floor(wanted), -8.0, 7.0));
            std::int32_t value = rebuild(best, scale, prediction);
            // The next nibble up wins only if it rebuilds strictly closer. In the example 2 gives
            // 200 and 3 gives 300, both 50 away, so 2 stays. The rebuilt values are compared, not
            // the fraction, because rounding down and clamping can shift which is nearer.
            if (best < 7 && std::abs(rebuild(best + 1, scale, prediction) - x[i]) < std::abs(value - x[i])) value = rebuild(++best, scale, prediction);
            // 32 squared differences of up to 65535 can reach about 1.4 · 10^11, too much for 32
            // bits.
            error += std::int64_t{value - x[i]} * (value - x[i]);
            nibbles[i] = static_cast<std::int8_t>(best);
            h.h2 = h.h1;
            h.h1 = value;
        }
        return error;
    };
    for (std::size_t at = 0; at + 32 <= signal.size(); at += 32) {
        const std::int16_t* x = &signal[at];
        // This pass predicts from the source samples, as the decoded ones are not known until a
        // scale is chosen. Only the two values carried in from the previous frame are decoded
        // ones.
        AdxHistory look = history;
        double largest = 0;
        for (int i = 0; i < 32; ++i) {
            largest = std::max(largest, std::abs(x[i] - (kAdxCoef1 * look.h1 - kAdxCoef2 * look.h2) / 16384.0));
            look.h2 = look.h1;
            look.h1 = x[i];
        }
        // 7 is the largest positive nibble, so this scale just reaches the largest error: 1000
        // gives 143. The lower limit of 1 keeps silence from leading to a scale of 0 and a
        // division by it.
        const double base = std::max(1.0, std::ceil(largest / 7.0));
        int bestScale = 1;
        std::int64_t bestError = INT64_MAX;
        std::int8_t nibbles[32];
        // The order counts: a later scale must be strictly better, so the smallest wins a tie. In
        // silence every trial has no error and scale 1 stays. From a base of 143 the trials run
        // from 57 to 286.
        for (double f : {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.15, 1.3, 1.6, 2.0}) {
            const int scale = std::clamp(static_cast<int>(std::lround(base * f)), 1, kAdxMaxScale);
            // Each trial starts from the history at the start of the frame; otherwise one trial
            // would spoil the next.
            AdxHistory trial = history;
            if (const std::int64_t error = quantise(x, trial, scale, nibbles); error < bestError) {
                bestError = error;
                bestScale = scale;
            }
        }
        // The winner is run again, since the nibbles still hold the last trial's values. This run
        // also moves the real history on to the next frame.
        quantise(x, history, bestScale, nibbles);
        frames.push_back(static_cast<std::uint8_t>(bestScale >> 8));
        frames.push_back(static_cast<std::uint8_t>(bestScale));
        // The mask keeps the low four bits of a negative nibble: −3 and 5 pack to 0xD5.
        for (int i = 0; i < 32; i += 2) frames.push_back(static_cast<std::uint8_t>(((nibbles[i] & 15) << 4) | (nibbles[i + 1] & 15)));
    }
    return frames;
}

TEST(AdxEncoder, ChoosesExactlyWhatThePlainClosedLoopChooses) {
    // Quiet, loud, clipped and noisy input, where a rounding slip in the nibble search shows.
    Samples square(8192), ramp(8192);
    for (std::size_t i = 0; i < square.size(); ++i) {
        square[i] = ((i / 29) % 2 == 0) ? 32767 : -32768;
        // Rises by 8 a sample from −32768 to 32760, passing through nearly the whole range without
        // wrapping.
        ramp[i] = static_cast<std::int16_t>(static_cast<int>(i * 8) - 32768);
    }
    for (const Samples& signal : {TwoTones(8192, 44100, 440, 3000, 0.5), TwoTones(8192, 22050, 50, 9000, 0.999),
                                  TwoTones(8192, 44100, 300, 1200, 0.0005), Noise(8192, 32767, 11), Noise(8192, 40, 12),
                                  square, ramp}) {
        EXPECT_EQ(EncodeChannel(signal), ReferenceEncode(signal));
    }
}

TEST(AdxEncodeFile, EveryFrameIsWhatThePlainClosedLoopChooses) {
    // Whole files at each rate, mono and stereo (each channel a different signal): the frames
    // must be the plain closed loop's, whether the trials keep clear of the 16-bit limits
    // (silence, quiet noise, most of the sweep), graze them (a sine just under full scale) or
    // sit on them (full-scale square, clipping, loud noise). One sweep runs past a million
    // samples, so that the channels' encoding goes on across the batches that threads take.
    constexpr double kPi = 3.14159265358979323846;
    struct Signal {
        const char* name;
        // A plain function pointer, so the lambdas below may not capture; they can still use kPi
        // because it is constexpr.
        Samples (*make)(std::size_t n, std::uint32_t rate);
    };
    const Signal signals[] = {
        {"silence", [](std::size_t n, std::uint32_t) { return Samples(n, 0); }},
        {"full-scale square",
         [](std::size_t n, std::uint32_t rate) {
             Samples s(n);
             // The integer division counts half periods, 220 a second, which makes a 110 Hz square
             // wave. At 22050 Hz the first change comes at sample 101.
             for (std::size_t i = 0; i < n; ++i) s[i] = (i * 220 / rate) % 2 == 0 ? 32767 : -32768;
             return s;
         }},
        {"loud noise", [](std::size_t n, std::uint32_t) { return Noise(n, 32767, 21); }},
        {"quiet noise", [](std::size_t n, std::uint32_t) { return Noise(n, 300, 22); }},
        {"noise along the limits",
         [](std::size_t n, std::uint32_t) {
             // Within a few hundred of full scale, the top and the bottom in turn.
             Samples s = Noise(n, 400, 23);
             // The absolute value turns the noise inwards from either limit, so neither branch can
             // pass the 16-bit range.
             for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>((i / 256) % 2 == 0 ? 32767 - std::abs(s[i]) : -32768 + std::abs(s[i]));
             return s;
         }},
        {"sweep",
         [](std::size_t n, std::uint32_t rate) {
             // 20 Hz rising to half the rate, at half scale.
             Samples s(n);
             const double seconds = static_cast<double>(n) / rate, top = rate / 2.0;
             for (std::size_t i = 0; i < n; ++i) {
                 const double t = static_cast<double>(i) / rate;
                 // The phase is the integral of a frequency that rises in a straight line, hence
                 // the 2 in the divisor: its slope at time t is 20 + (top − 20) · t / seconds,
                 // which reaches top at the end.
                 s[i] = static_cast<std::int16_t>(16384 * std::sin(2 * kPi * (20 * t + (top - 20) * t * t / (2 * seconds))));
             }
             return s;
         }},
        {"sine grazing full scale",
         [](std::size_t n, std::uint32_t rate) {
             Samples s(n);
             // The source peaks 67 below the limit, so it never clips, while a coded sample a
             // little too high can.
             for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(32700 * std::sin(2 * kPi * 330.0 * i / rate));
             return s;
         }},
        {"clipping",
         [](std::size_t n, std::uint32_t rate) {
             // Twice full scale, cut at the limits, with a tone on top.
             Samples s(n);
             for (std::size_t i = 0; i < n; ++i) {
                 const double v = 65536 * std::sin(2 * kPi * 97.0 * i / rate) + 4000 * std::sin(2 * kPi * 3100.0 * i / rate);
                 // The peaks can reach about 69500; clamping has to come before the cast, because
                 // converting an out-of-range double to a 16-bit integer is undefined.
                 s[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
             }
             return s;
         }},
    };
    // Puts the frames in file order: one left frame, then one right frame, and so on. A null right
    // pointer means mono; otherwise both must have the same length.
    const auto group = [](const Bytes& left, const Bytes* right) {
        Bytes frames;
        for (std::size_t at = 0; at < left.size(); at += 18) {
            frames.insert(frames.end(), left.begin() + static_cast<std::ptrdiff_t>(at), left.begin() + static_cast<std::ptrdiff_t>(at + 18));
            if (right) frames.insert(frames.end(), right->begin() + static_cast<std::ptrdiff_t>(at), right->begin() + static_cast<std::ptrdiff_t>(at + 18));
        }
        return frames;
    };
    TempDir dir;
    for (const std::uint32_t rate : {11025u, 22050u, 44100u}) {
        for (int channels : {1, 2}) {
            for (std::size_t k = 0; k < std::size(signals); ++k) {
                const Signal& a = signals[k];
                const Signal& b = signals[(k + 1) % std::size(signals)];
                SCOPED_TRACE(std::string(a.name) + (channels == 2 ? std::string(" with ") + b.name : "") + " at " + std::to_string(rate));
                // A quarter of a second in whole frames; the long sweep once, in stereo.
                const bool longRun = rate == 44100 && channels == 2 && std::string(a.name) == "sweep";
                // Rounding down to whole frames matters because ReferenceEncode drops a remainder:
                // at 11025 Hz, 2756 samples become 2752. The long run has 1114112 samples in each
                // channel.
                const std::size_t n = longRun ? 34 * 32768 : rate / 4 / 32 * 32;
                const Samples left = a.make(n, rate), right = b.make(n, rate);
                WriteFile(dir.File("in.wav"), BuildPcmWav(channels, rate, channels == 2 ? Interleave(left, right) : left));
                std::string error, warning;
                ASSERT_TRUE(EncodeWavToAdx(dir.File("in.wav"), dir.File("out.adx"), {}, error, warning)) << error;
                const Bytes adx = ReadFile(dir.File("out.adx"));
                const Bytes expectedLeft = ReferenceEncode(left), expectedRight = channels == 2 ? ReferenceEncode(right) : Bytes();
                const Bytes expected = group(expectedLeft, channels == 2 ? &expectedRight : nullptr);
                // This must stop the test on a mismatch, since the comparison below trusts the
                // file to be long enough. It also shows that nothing follows the last frame.
                ASSERT_EQ(adx.size(), kAdxEncodedDataOffset + expected.size());
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), adx.begin() + kAdxEncodedDataOffset));
            }
        }
    }
}

TEST(AdxHeader, WrittenHeaderReadsBackWithItsLoop) {
    for (bool looping : {false, true}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(std::to_string(channels) + (looping ? " looping" : ""));
            Bytes stream = MakeAdxHeader(channels, 22050, 100, looping);
            ASSERT_EQ(stream.size(), kAdxEncodedDataOffset);
            EXPECT_EQ(std::memcmp(stream.data() + kAdxEncodedDataOffset - 6, "(c)CRI", 6), 0);
            // 100 samples need four frames per channel, the last only partly used. Zero bytes
            // stand in for them, so that the loop's end falls exactly at the end of the stream.
            stream.resize(stream.size() + 4 * 18 * channels);
            AdxHeader h;
            std::string error;
            ASSERT_TRUE(ParseAdxHeader(stream, h, error)) << error;
            EXPECT_EQ(h.firstFrameOffset, kAdxEncodedDataOffset);
            EXPECT_EQ(h.channels, channels);
            EXPECT_EQ(h.sampleRate, 22050u);
            EXPECT_EQ(h.totalSamples, 100u);
            EXPECT_EQ(h.looping, looping);
            if (looping) {
                // From the first sample and byte of the stream to the end of its fourth frame group.
                EXPECT_EQ(h.loopStartSample, 0u);
                EXPECT_EQ(h.loopStartByte, kAdxEncodedDataOffset);
                EXPECT_EQ(h.loopEndSample, 100u);
                EXPECT_EQ(h.loopEndByte, kAdxEncodedDataOffset + 4u * 18 * channels);
            }
        }
    }

    // Changes one byte of an otherwise valid one-frame stream, so that each refusal has a single
    // cause.
    auto patched = [](std::size_t at, std::uint8_t value) {
        Bytes b = AdxStream(1, 8000, 1, {Frame(0)});
        b[at] = value;
        return b;
    };
    struct Bad {
        const char* name;
        Bytes stream;
    } bad[] = {
        {"second byte not 0", patched(1, 1)},
        {"signature missing", patched(0x1E, 'C')},
        {"signature past the end", patched(2, 0x40)},
        {"three channels", AdxStream(3, 8000, 1, {Frame(0), Frame(0), Frame(0)})},
        {"too short", Bytes{0x80, 0x00, 0x00}},
    };
    for (const Bad& b : bad) {
        AdxHeader h;
        std::string error;
        EXPECT_FALSE(ParseAdxHeader(b.stream, h, error)) << b.name;
        EXPECT_FALSE(error.empty()) << b.name;
    }
}

TEST(WavReader, FindsItsChunksAndRefusesWhatItCannotRead) {
    const Samples pcm = {1, -2, 3, -4, 5, -6};
    const Bytes plain = BuildPcmWav(2, 32000, pcm);
    // `plain` with one more chunk between "WAVE" and "fmt ".
    auto withChunkBefore = [&](const char* id, const Bytes& body) {
        // The first 12 bytes are "RIFF", the size and "WAVE". That size is not raised for the
        // inserted chunk, so the reader has to open the file even though the field is too small.
        Bytes w(plain.begin(), plain.begin() + 12);
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(id[i]));
        const auto size = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        w.insert(w.end(), body.begin(), body.end());
        // RIFF chunks start on even offsets. The padding byte is not counted in the chunk's size,
        // so a reader that ignores it looks for the next chunk one byte too early.
        if (size % 2 == 1) w.push_back(0);
        w.insert(w.end(), plain.begin() + 12, plain.end());
        return w;
    };
    // A 40-byte extensible format block naming PCM in the first two bytes of its sub-format.
    Bytes extensible(plain.begin(), plain.begin() + 12);
    {
        const Bytes head = {'f', 'm', 't', ' ', 40, 0, 0, 0};
        // The 16 bytes of the plain format block are reused; only the format tag changes, to
        // 0xFFFE, low byte first.
        Bytes fmt(plain.begin() + 20, plain.begin() + 36);
        fmt[0] = 0xFE;
        fmt[1] = 0xFF;
        // The length of what follows (22), the valid bits (16), the speaker mask (3, left and
        // right) and the sub-format, which starts with 1 for PCM. Its remaining bytes are left 0,
        // so 16 + 24 makes the 40 bytes declared.
        Bytes extra = {22, 0, 16, 0, 3, 0, 0, 0, 1, 0};
        extra.resize(24, 0);
        extensible.insert(extensible.end(), head.begin(), head.end());
        extensible.insert(extensible.end(), fmt.begin(), fmt.end());
        extensible.insert(extensible.end(), extra.begin(), extra.end());
        extensible.insert(extensible.end(), plain.begin() + 36, plain.end());
    }
    Bytes dataTooLong = plain;
    // The low two bytes of the data chunk's size, which now claims 65535 bytes where 13 follow:
    // three whole stereo frames of 4 bytes and one byte left over.
    dataTooLong[40] = 0xFF;
    dataTooLong[41] = 0xFF;
    dataTooLong.push_back(7);  // a torn sample frame at the end

    struct Good {
        const char* name;
        Bytes file;
        std::uint64_t frames;
        bool cutShort;
    } good[] = {
        {"plain", plain, 3, false},
        {"odd-sized chunk before the format", withChunkBefore("LIST", Bytes(5, 'x')), 3, false},
        {"extensible format", extensible, 3, false},
        {"data chunk longer than the file", dataTooLong, 3, true},
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.name);
        TempDir dir;
        WriteFile(dir.File("a.wav"), g.file);
        WavReader reader;
        ASSERT_TRUE(reader.Open(dir.File("a.wav"))) << reader.Error();
        EXPECT_EQ(reader.Channels(), 2);
        EXPECT_EQ(reader.SampleRate(), 32000u);
        EXPECT_EQ(reader.Frames(), g.frames);
        Samples got(16);
        // Asks for 8 frames where the file has 3: the count returned must be the frames delivered,
        // and the torn one must not be among them.
        EXPECT_EQ(reader.Read(got.data(), 8), 3u);
        got.resize(6);
        EXPECT_EQ(got, pcm);
        EXPECT_EQ(reader.CutShort(), g.cutShort);
    }

    auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes b = plain;
        b[at] = value;
        return b;
    };
    Bytes threeChannels = patched(22, 3);
    // The bytes per sample frame are set to match, 3 · 2, so the channel count is the only thing
    // left to refuse.
    threeChannels[32] = 6;
    Bytes chunkPastEnd = withChunkBefore("junk", Bytes(4, 0));
    // The highest byte of the inserted chunk's size: 4 becomes 0x7F000004, far past the end of the
    // file.
    chunkPastEnd[19] = 0x7F;
    struct Bad {
        const char* name;
        Bytes file;
    } bad[] = {
        {"not RIFF", patched(0, 'X')},
        {"8 bits per sample", patched(34, 8)},
        {"compressed format", patched(20, 2)},
        {"three channels", threeChannels},
        {"no data chunk", Bytes(plain.begin(), plain.begin() + 36)},
        {"chunk running past the end", chunkPastEnd},
    };
    for (const Bad& b : bad) {
        TempDir dir;
        WriteFile(dir.File("a.wav"), b.file);
        WavReader reader;
        EXPECT_FALSE(reader.Open(dir.File("a.wav"))) << b.name;
        EXPECT_FALSE(reader.Error().empty()) << b.name;
    }
}

TEST(AdxEncodeOptions, AcceptsEachOptionOnceInAnyOrder) {
    struct Good {
        std::vector<std::string> args;
        // 0 is what the options hold when no rate was asked for.
        std::uint32_t rate;
        ChannelChoice channels;
        bool looping;
    } good[] = {
        {{}, 0, ChannelChoice::Keep, false},
        {{"-lpa", "-sf22050", "-ch1"}, 22050, ChannelChoice::Right, true},
        {{"-ch3", "-sf11025"}, 11025, ChannelChoice::Mix, false},
        {{"-sf44100", "-ch0"}, 44100, ChannelChoice::Left, false},
        {{"-ch2"}, 0, ChannelChoice::Stereo, false},
    };
    for (const Good& g : good) {
        AdxEncodeOptions o;
        std::string error;
        ASSERT_TRUE(ParseAdxEncodeOptions(g.args, o, error)) << error;
        EXPECT_EQ(o.sampleRate, g.rate);
        EXPECT_EQ(o.channels, g.channels);
        EXPECT_EQ(o.looping, g.looping);
    }
    // A repeated option is refused even when it says the same thing twice, as with "-lpa". Each
    // list needs at least one entry, because the failure message prints the first.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-sf8000"}, {"-ch4"}, {"-lpa", "-lpa"}, {"-sf11025", "-sf22050"}, {"-ch0", "-ch1"}, {"loop"}, {""}}) {
        AdxEncodeOptions o;
        std::string error;
        EXPECT_FALSE(ParseAdxEncodeOptions(args, o, error)) << args.front();
        // Every refusal must carry a message with a quoted part in it.
        EXPECT_NE(error.find('\''), std::string::npos);
    }
}

TEST(AdxEncodeFile, EquivalentInputsGiveTheSameFrames) {
    // Quiet noise (so that a step of one survives the coding) whose channels often sum to odd
    // negative values: the mono mix halves towards zero, (-3 + 0) / 2 = -1, not -2.
    const Samples left = Noise(100, 7, 11), right = Noise(100, 7, 12);
    Samples mix(left.size());
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<std::int16_t>((left[i] + right[i]) / 2);
    // 97 samples end in a frame of one sample; its other 31 are silence, as if the WAV held them.
    Samples padded = Noise(97, 3000, 13);
    const Samples unpadded = padded;
    // 97 samples are three frames and one sample, so the padded copy fills the fourth frame to
    // 128.
    padded.resize(128, 0);
    AdxEncodeOptions mixOption;
    mixOption.channels = ChannelChoice::Mix;
    struct Side {
        int channels;
        Samples samples;
        AdxEncodeOptions options;
    };
    struct Case {
        const char* what;
        Side a, b;
    } cases[] = {
        {"mono mix", {2, Interleave(left, right), mixOption}, {1, mix, {}}},
        {"last frame padded with silence", {1, unpadded, {}}, {1, padded, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Bytes frames[2];
        int k = 0;
        for (const Side* side : {&c.a, &c.b}) {
            // Both sides use the same two file names, so the frames of the first are read into
            // memory before the second overwrites them.
            WriteFile(dir.File("in.wav"), BuildPcmWav(side->channels, 22050, side->samples));
            std::string error, warning;
            ASSERT_TRUE(EncodeWavToAdx(dir.File("in.wav"), dir.File("out.adx"), side->options, error, warning)) << error;
            const Bytes adx = ReadFile(dir.File("out.adx"));
            // The header is left out of the comparison, since it records the number of samples,
            // and that differs between the sides: 97 against 128 in the padding case.
            frames[k++] = Bytes(adx.begin() + kAdxEncodedDataOffset, adx.end());
        }
        EXPECT_EQ(frames[0].size(), frames[1].size());
        EXPECT_TRUE(frames[0] == frames[1]);
    }
}
