/*
 * Decodes an ADX file frame by frame and feeds the samples to LAME, holding one block of decoded
 * audio at a time. The header is parsed first, because its channel count, rate, sample total and
 * first frame offset set up the encoder and the loop. Encoded bytes go to an output file that is
 * committed only after the encoder is flushed and its summary frame handled. The command-line
 * entry turns the result into messages and an exit status.
 */
#include "converter/adx2mp3.h"

#include <algorithm>
#include <cstdio>
#include <lame/lame.h>
#include <memory>
#include <vector>

#include "converter/adx_codec.h"
#include "converter/output_file.h"

namespace mirelant {

namespace {

// The signature offset is 16 bits wide, so the header never reaches past this.
constexpr std::size_t kLongestHeader = 0xFFFF + 4;
constexpr std::size_t kFramesPerBlock = 128;  // frame groups decoded between two LAME calls

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
struct LameCloser {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

}  // namespace

bool ConvertAdxToMp3(const std::string& adxPath, const std::string& mp3Path, std::string& error, std::string& warning) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(adxPath.c_str(), "rb"));
    if (!in) {
        error = "cannot open '" + adxPath + "'";
        return false;
    }
    Bytes head(kLongestHeader);
    // Trimmed to the bytes actually read, so the parser's length checks see the real size of a
    // file shorter than the longest header.
    head.resize(std::fread(head.data(), 1, head.size(), in.get()));
    AdxHeader header;
    if (!ParseAdxHeader(head, header, error)) {
        error = "'" + adxPath + "': " + error;
        return false;
    }
    if (header.totalSamples == 0) {
        error = "'" + adxPath + "' holds no samples";
        return false;
    }
    if (IsSameExistingFile(adxPath, mp3Path)) {
        error = "the MP3 file would replace the ADX file it is made from";
        return false;
    }

    std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
    if (!lame) {
        error = "cannot start the MP3 encoder";
        return false;
    }
    // LAME takes the rate as an int; the cap keeps a value above 0x7FFFFFFF from turning negative.
    lame_set_in_samplerate(lame.get(), static_cast<int>(std::min<std::uint32_t>(header.sampleRate, 0x7FFFFFFF)));
    lame_set_num_channels(lame.get(), header.channels);
    lame_set_mode(lame.get(), header.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_default);
    lame_set_VBR_quality(lame.get(), 2.0f);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (header.sampleRate == 0 || lame_init_params(lame.get()) < 0) {
        error = "the MP3 encoder does not take a stream of " + std::to_string(header.sampleRate) + " Hz";
        return false;
    }

    OutputFile mp3;
    if (!mp3.Open(mp3Path)) {
        error = mp3.Error();
        return false;
    }
    // The header read usually ran on into the frames, so go back to where they begin.
    if (std::fseek(in.get(), static_cast<long>(header.firstFrameOffset), SEEK_SET) != 0) {
        error = "cannot read '" + adxPath + "'";
        return false;
    }
    const auto channels = static_cast<std::size_t>(header.channels);
    const std::size_t group = kAdxFrameBytes * channels;
    Bytes raw(group * kFramesPerBlock);
    std::vector<std::int16_t> pcm(kAdxSamplesPerFrame * kFramesPerBlock * channels);
    // LAME asks for 1.25 times the samples per channel plus 7200 bytes. A full stereo block has
    // 4096 per channel, which needs 12320; counting both channels gives 17440.
    std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200);
    // One history per channel, kept across blocks because each frame is predicted from the last
    // two samples of the frame before it.
    AdxHistory history[2];
    std::uint64_t remaining = header.totalSamples;
    bool ok = true;
    while (ok && remaining > 0) {
        // Counts whole groups only, so a group cut off by the end of the file is not decoded.
        const std::size_t groups = std::fread(raw.data(), group, kFramesPerBlock, in.get());
        if (groups == 0) break;  // the stream ends before its declared samples
        std::size_t samples = 0;
        for (std::size_t g = 0; g < groups && remaining > 0; ++g) {
            std::int16_t block[2 * kAdxSamplesPerFrame];
            for (std::size_t ch = 0; ch < channels; ++ch)
                DecodeAdxFrame(&raw[g * group + ch * kAdxFrameBytes], history[ch], block + ch, channels);
            // The last frame may hold more than is declared: a total of 100 samples takes 32, 32,
            // 32 and 4 from four frames.
            const std::size_t count = std::min<std::uint64_t>(remaining, kAdxSamplesPerFrame);
            std::copy_n(block, count * channels, pcm.begin() + static_cast<std::ptrdiff_t>(samples * channels));
            samples += count;
            remaining -= count;
        }
        // The interleaved call expects stereo pairs, so mono goes through the call with separate
        // channels, given the same buffer twice.
        const int n = channels == 2
                          ? lame_encode_buffer_interleaved(lame.get(), pcm.data(), static_cast<int>(samples), out.data(),
                                                           static_cast<int>(out.size()))
                          : lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(samples), out.data(),
                                               static_cast<int>(out.size()));
        // Zero bytes is a normal result while LAME is still gathering samples; a negative count is
        // an error.
        ok = n >= 0 && mp3.Write(out.data(), static_cast<std::size_t>(n));
        if (groups < kFramesPerBlock) break;
    }
    if (ok) {
        const int n = lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
        ok = n >= 0 && mp3.Write(out.data(), static_cast<std::size_t>(n));
    }
    // The first frame was kept free for the summary of the whole file that players read.
    if (ok) {
        // Fetched after the flush, when the totals are final, and written only over bytes the file
        // already has.
        const std::size_t tagSize = lame_get_lametag_frame(lame.get(), out.data(), out.size());
        if (tagSize > 0 && tagSize <= mp3.Size()) ok = mp3.WriteAt(0, out.data(), tagSize);
    }
    if (!ok || !mp3.Commit()) {
        error = mp3.Error().empty() ? "cannot encode '" + adxPath + "'" : mp3.Error();
        return false;
    }
    if (remaining > 0)
        warning = "'" + adxPath + "' ends after " + std::to_string(header.totalSamples - remaining) + " of its " +
                  std::to_string(header.totalSamples) + " samples; the samples present were converted";
    return true;
}

int Adx2Mp3Main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: adx2mp3 ADX MP3\n";
    // Asked for: the usage and what the program does, on standard output.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        std::fputs("\nDecodes an ADX stream and encodes it as an MP3 file. The MP3 file appears under its name\n"
                   "only once it is complete.\n",
                   stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        // Status 2 marks wrong usage and 1 a failed conversion; a stream cut short still ends with
        // 0 after its warning.
        return 2;
    }
    std::string error, warning;
    if (!ConvertAdxToMp3(argv[1], argv[2], error, warning)) {
        std::fprintf(stderr, "adx2mp3: %s\n", error.c_str());
        return 1;
    }
    if (!warning.empty()) std::fprintf(stderr, "adx2mp3: warning: %s\n", warning.c_str());
    return 0;
}

}  // namespace mirelant
