#include "converter/adxencd.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <samplerate.h>
#include <system_error>
#include <thread>
#include <vector>

#include "converter/adx_codec.h"
#include "converter/output_file.h"
#include "converter/wav_reader.h"

namespace mirelant {

namespace {

constexpr std::size_t kBlockFrames = 16384;
constexpr const char* kUsage =
    "usage: adxencd WAV ADX [-sf11025|-sf22050|-sf44100] [-ch0|-ch1|-ch2|-ch3] [-lpa]\n"
    "  -sfRATE  resample to RATE Hz\n"
    "  -ch0     left channel only      -ch1  right channel only\n"
    "  -ch2     stereo                 -ch3  mono mix (left + right) / 2\n"
    "  -lpa     loop the whole stream\n";

// Collects samples per channel into batches of 32-sample frames and writes each batch, its
// frames grouped as the stream keeps them (one frame of each channel in turn). The channels'
// encoders share nothing, so each channel's half of a batch is encoded on a thread of its own
// while the next batch is being read; the bytes are the same as encoded one after the other.
class FrameWriter {
public:
    FrameWriter(OutputFile& out, int channels) : m_out(out), m_channels(channels) {
        for (Batch& batch : m_batches)
            for (int ch = 0; ch < m_channels; ++ch) {
                batch.samples[ch].assign(kBatchFrames * kAdxSamplesPerFrame, 0);
                batch.encoded[ch].resize(kBatchFrames * kAdxFrameBytes);
            }
        m_grouped.resize(kBatchFrames * kAdxFrameBytes * static_cast<std::size_t>(m_channels));
    }
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;
    ~FrameWriter() {
        for (Batch& batch : m_batches) Join(batch);
    }

    bool Push(const std::int16_t* interleaved, std::size_t frames) {
        while (frames > 0) {
            Batch& batch = m_batches[m_current];
            const std::size_t take = std::min(frames, kBatchFrames * kAdxSamplesPerFrame - m_fill);
            if (m_channels == 1) {
                std::copy_n(interleaved, take, batch.samples[0].data() + m_fill);
            } else {
                std::int16_t* left = batch.samples[0].data() + m_fill;
                std::int16_t* right = batch.samples[1].data() + m_fill;
                for (std::size_t i = 0; i < take; ++i) {
                    left[i] = interleaved[2 * i];
                    right[i] = interleaved[2 * i + 1];
                }
            }
            interleaved += take * static_cast<std::size_t>(m_channels);
            frames -= take;
            m_fill += take;
            m_total += take;
            if (m_fill == kBatchFrames * kAdxSamplesPerFrame && !Launch()) return false;
        }
        return true;
    }
    // Writes what is left, the last frame padded with silence.
    bool Finish() {
        if (m_fill > 0) {
            const std::size_t whole = (m_fill + kAdxSamplesPerFrame - 1) / kAdxSamplesPerFrame * kAdxSamplesPerFrame;
            for (int ch = 0; ch < m_channels; ++ch) {
                auto& samples = m_batches[m_current].samples[ch];
                std::fill(samples.begin() + static_cast<std::ptrdiff_t>(m_fill), samples.begin() + static_cast<std::ptrdiff_t>(whole), 0);
            }
            m_fill = whole;
            if (!Launch()) return false;
        }
        // The batch before the last one launched, then the last.
        return Complete(m_batches[m_current]) && Complete(m_batches[m_current ^ 1]);
    }
    std::uint64_t TotalSamples() const { return m_total; }

private:
    // A million samples per channel (about 10 ms of encoding): each batch starts two threads,
    // which on a busy machine may wait for a processor, so batches are few.
    static constexpr std::size_t kBatchFrames = 32768;

    struct Batch {
        std::array<std::vector<std::int16_t>, 2> samples;  // per channel
        std::array<Bytes, 2> encoded;                      // its frames per channel
        std::array<std::thread, 2> workers;
        std::size_t frames = 0;  // frames being encoded, 0 when none
    };

    static void Join(Batch& batch) {
        for (std::thread& worker : batch.workers)
            if (worker.joinable()) worker.join();
    }

    void EncodeChannel(Batch& batch, int ch) {
        for (std::size_t f = 0; f < batch.frames; ++f)
            m_encoders[ch].Encode(batch.samples[ch].data() + f * kAdxSamplesPerFrame, batch.encoded[ch].data() + f * kAdxFrameBytes);
    }

    // Starts encoding the batch being filled once the encoders are done with the one before
    // it, then writes that one while the new one is encoded (its sample buffers are filled
    // next).
    bool Launch() {
        Batch& before = m_batches[m_current ^ 1];
        Join(before);
        Batch& batch = m_batches[m_current];
        batch.frames = m_fill / kAdxSamplesPerFrame;
        m_fill = 0;
        m_current ^= 1;
        for (int ch = 0; ch < m_channels; ++ch) {
            // Without a thread to be had, the channel is encoded here.
            try {
                batch.workers[ch] = std::thread([this, &batch, ch] { EncodeChannel(batch, ch); });
            } catch (const std::system_error&) {
                EncodeChannel(batch, ch);
            }
        }
        return Complete(before);
    }

    // Waits for the batch's encoding and writes its frames.
    bool Complete(Batch& batch) {
        Join(batch);
        if (batch.frames == 0) return m_ok;
        std::uint8_t* out = m_grouped.data();
        for (std::size_t f = 0; f < batch.frames; ++f)
            for (int ch = 0; ch < m_channels; ++ch, out += kAdxFrameBytes)
                std::copy_n(batch.encoded[ch].data() + f * kAdxFrameBytes, kAdxFrameBytes, out);
        batch.frames = 0;
        m_ok = m_ok && m_out.Write(m_grouped.data(), static_cast<std::size_t>(out - m_grouped.data()));
        return m_ok;
    }

    OutputFile& m_out;
    int m_channels;
    std::array<Batch, 2> m_batches;
    int m_current = 0;       // the batch being filled
    Bytes m_grouped;         // a batch's frames as the stream keeps them
    std::array<AdxFrameEncoder, 2> m_encoders;
    std::size_t m_fill = 0;  // samples per channel in the batch being filled
    std::uint64_t m_total = 0;
    bool m_ok = true;
};

int OutputChannels(ChannelChoice choice, int inputChannels) {
    switch (choice) {
        case ChannelChoice::Keep: return inputChannels;
        case ChannelChoice::Stereo: return 2;
        default: return 1;
    }
}

// Rearranges `frames` input frames into the chosen layout.
void MapChannels(const std::int16_t* in, int inChannels, std::size_t frames, ChannelChoice choice, std::int16_t* out) {
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t left = in[i * inChannels];
        // Mono input counts as both sides, so choosing the right channel, stereo or the mix also
        // works on it.
        const std::int16_t right = inChannels == 2 ? in[i * inChannels + 1] : left;
        switch (choice) {
            case ChannelChoice::Keep:
                out[i * inChannels] = left;
                if (inChannels == 2) out[i * 2 + 1] = right;
                break;
            case ChannelChoice::Left: out[i] = left; break;
            case ChannelChoice::Right: out[i] = right; break;
            case ChannelChoice::Stereo:
                out[i * 2] = left;
                out[i * 2 + 1] = right;
                break;
            // The sum is formed as an int, so 32767 + 32767 does not overflow before it is halved.
            // Division rounds toward zero: -3 / 2 gives -1.
            case ChannelChoice::Mix: out[i] = static_cast<std::int16_t>((left + right) / 2); break;
        }
    }
}

struct ResamplerDeleter {
    void operator()(SRC_STATE* s) const { src_delete(s); }
};

}  // namespace

// Accepts each kind of option once; even the same rate or layout given twice is an error. The
// caller's options change only when the whole list is valid.
bool ParseAdxEncodeOptions(const std::vector<std::string>& args, AdxEncodeOptions& options, std::string& error) {
    AdxEncodeOptions parsed;
    bool haveRate = false, haveChannels = false;
    for (const std::string& a : args) {
        if (a == "-lpa" && !parsed.looping) {
            parsed.looping = true;
        } else if ((a == "-sf11025" || a == "-sf22050" || a == "-sf44100") && !haveRate) {
            parsed.sampleRate = static_cast<std::uint32_t>(std::stoul(a.substr(3)));
            haveRate = true;
        } else if (a.size() == 4 && a.starts_with("-ch") && a[3] >= '0' && a[3] <= '3' && !haveChannels) {
            // The digit becomes the enumerator's value, so the numbering of ChannelChoice has to
            // agree with the usage text.
            parsed.channels = static_cast<ChannelChoice>(a[3] - '0');
            haveChannels = true;
        } else {
            // Reached by misspelt and by repeated options alike. Testing the spelling again,
            // without the flags, tells which message fits.
            const bool known = a == "-lpa" || a == "-sf11025" || a == "-sf22050" || a == "-sf44100" ||
                               (a.size() == 4 && a.starts_with("-ch") && a[3] >= '0' && a[3] <= '3');
            error = known ? "option '" + a + "' repeats or contradicts an earlier option" : "unknown option '" + a + "'";
            return false;
        }
    }
    options = parsed;
    return true;
}

bool EncodeWavToAdx(const std::string& wavPath, const std::string& adxPath, const AdxEncodeOptions& options,
                    std::string& error, std::string& warning) {
    WavReader wav;
    if (!wav.Open(wavPath)) {
        error = wav.Error();
        return false;
    }
    if (IsSameExistingFile(wavPath, adxPath)) {
        error = "the ADX file would replace the WAV file it is made from";
        return false;
    }
    const int inChannels = wav.Channels();
    const int outChannels = OutputChannels(options.channels, inChannels);
    const std::uint32_t outRate = options.sampleRate != 0 ? options.sampleRate : wav.SampleRate();

    OutputFile adx;
    if (!adx.Open(adxPath)) {
        error = adx.Error();
        return false;
    }
    // The header is completed once the number of samples is known.
    const Bytes placeholder(kAdxEncodedDataOffset, 0);
    adx.Write(placeholder.data(), placeholder.size());
    FrameWriter frames(adx, outChannels);

    std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler;
    const double ratio = static_cast<double>(outRate) / wav.SampleRate();
    if (outRate != wav.SampleRate()) {
        int srcError = 0;
        resampler.reset(src_new(SRC_SINC_BEST_QUALITY, outChannels, &srcError));
        if (!resampler || src_is_valid_ratio(ratio) == 0) {
            error = std::string("cannot resample from ") + std::to_string(wav.SampleRate()) + " Hz to " +
                    std::to_string(outRate) + " Hz: " + src_strerror(srcError);
            return false;
        }
    }

    std::vector<std::int16_t> raw(kBlockFrames * 2), mapped(kBlockFrames * 2);
    std::vector<float> floatIn(kBlockFrames * 2);
    // Room for the largest ratio (44100 from 8000 and below is more than five) plus the filter's tail.
    const std::size_t outCapacity = static_cast<std::size_t>(kBlockFrames * std::max(1.0, ratio)) + 1024;
    std::vector<float> floatOut(outCapacity * 2);
    std::vector<std::int16_t> shortOut(outCapacity * 2);
    bool ok = true;
    bool atEnd = false;
    while (ok && !atEnd) {
        const std::size_t got = wav.Read(raw.data(), kBlockFrames);
        atEnd = got == 0;
        // Kept as it is, the layout needs no rearranging.
        const std::int16_t* laidOut = raw.data();
        if (options.channels != ChannelChoice::Keep) {
            MapChannels(raw.data(), inChannels, got, options.channels, mapped.data());
            laidOut = mapped.data();
        }
        if (!resampler) {
            ok = frames.Push(laidOut, got);
            continue;
        }
        src_short_to_float_array(laidOut, floatIn.data(), static_cast<int>(got * outChannels));
        SRC_DATA data{};
        data.data_in = floatIn.data();
        data.input_frames = static_cast<long>(got);
        data.src_ratio = ratio;
        data.end_of_input = atEnd ? 1 : 0;
        // At the end, keep asking until the filter has given out everything it holds.
        do {
            data.data_out = floatOut.data();
            data.output_frames = static_cast<long>(outCapacity);
            if (const int e = src_process(resampler.get(), &data); e != 0) {
                error = std::string("resampling failed: ") + src_strerror(e);
                return false;
            }
            src_float_to_short_array(floatOut.data(), shortOut.data(), static_cast<int>(data.output_frames_gen * outChannels));
            ok = frames.Push(shortOut.data(), static_cast<std::size_t>(data.output_frames_gen));
            data.data_in += data.input_frames_used * outChannels;
            data.input_frames -= data.input_frames_used;
            if (data.input_frames_used == 0 && data.output_frames_gen == 0 && !atEnd) break;
        } while (ok && (data.input_frames > 0 || (atEnd && data.output_frames_gen > 0)));
    }
    if (ok) ok = frames.Finish();
    if (ok && frames.TotalSamples() > 0xFFFFFFFFull) {
        error = "the ADX stream would hold more samples than its header can count";
        return false;
    }
    if (ok) {
        const Bytes header = MakeAdxHeader(outChannels, outRate, static_cast<std::uint32_t>(frames.TotalSamples()),
                                           options.looping);
        ok = adx.WriteAt(0, header.data(), header.size());
    }
    if (!ok || !adx.Commit()) {
        error = adx.Error().empty() ? "cannot write '" + adxPath + "'" : adx.Error();
        return false;
    }
    if (wav.CutShort()) warning = "'" + wavPath + "' ends before its data chunk does; the samples present were encoded";
    return true;
}

int AdxEncdMain(int argc, char** argv) {
    // Asked for: the usage and what the program does, on standard output.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        std::fputs("\nEncodes a 16-bit PCM WAV file into an ADX stream, resampled, remixed and looped as the\n"
                   "options say. The ADX file appears under its name only once it is complete.\n",
                   stdout);
        return 0;
    }
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    AdxEncodeOptions options;
    std::string error, warning;
    if (!ParseAdxEncodeOptions(std::vector<std::string>(argv + 3, argv + argc), options, error)) {
        std::fprintf(stderr, "adxencd: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (!EncodeWavToAdx(argv[1], argv[2], options, error, warning)) {
        std::fprintf(stderr, "adxencd: %s\n", error.c_str());
        return 1;
    }
    if (!warning.empty()) std::fprintf(stderr, "adxencd: warning: %s\n", warning.c_str());
    return 0;
}

}  // namespace mirelant
