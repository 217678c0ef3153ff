#include "media/ces_codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "media/wav_image.h"
#include "platform/binary_file.h"
#include "platform/file_helpers.h"
#include "platform/replacing_file.h"

namespace vantrel {

namespace {

// Prediction pairs: the decoder adds G0 x previous + G1 x the one before; the encoder forms
// residuals with the negated pairs.
constexpr std::array<double, 5> kG0 = {0.0, 0.9375, 1.796875, 1.53125, 1.90625};
constexpr std::array<double, 5> kG1 = {0.0, 0.0, -0.8125, -0.859375, -0.9375};
constexpr std::array<double, 5> kF0 = {-0.0, -0.9375, -1.796875, -1.53125, -1.90625};
constexpr std::array<double, 5> kF1 = {-0.0, -0.0, 0.8125, 0.859375, 0.9375};

// Decoded bytes per block and channel pair: 28 samples x 2 channels x 2 bytes.
constexpr std::int64_t kWavBytesPerBlock = 112;
// Blocks moved per file read or write, so that long sounds go through buffers of a few
// kilobytes instead of one system call per 16-byte block.
constexpr std::int64_t kBlocksPerChunk = 2048;

std::int16_t ClampSample(double value) {
    if (value > 32767.0) return 32767;
    if (value < -32768.0) return -32768;
    return static_cast<std::int16_t>(value);
}

std::int32_t Fail(std::string* sError, const char* text) {
    if (sError != nullptr) *sError = text;
    return 0;
}

}  // namespace

void DecodeCesBlock(const std::uint8_t block[16], CesDecodeState& state, std::int16_t samples[28]) {
    int filter = block[0] >> 4;
    const int shift = block[0] & 0x0F;
    if (filter > 4) filter = 0;
    const double g0 = kG0[static_cast<std::size_t>(filter)];
    const double g1 = kG1[static_cast<std::size_t>(filter)];
    for (int j = 0; j < ces::kBlockSamples; ++j) {
        const int nibble = (block[2 + j / 2] >> ((j & 1) * 4)) & 0x0F;
        // The nibble sits in the top four bits of a 16-bit sample; the shift scales it down
        // (an arithmetic shift is the floor of the division).
        const int top = static_cast<std::int16_t>(static_cast<std::uint16_t>(nibble << 12));
        const int v = top >> shift;
        const double s = v + g0 * state.h1 + g1 * state.h2;
        state.h2 = state.h1;
        state.h1 = s;
        samples[j] = ClampSample(std::floor(s + 0.5));
    }
}

void EncodeBlock(const std::int16_t samples[28], CesEncodeState& state, std::uint8_t block[16]) {
    // Filter search: the filter whose largest residual is smallest wins; 7696 is the largest
    // residual a block can carry at all, and a residual of 7 or less cannot get any better.
    std::array<std::array<double, 28>, 5> residuals{};
    double best = 7696.0;
    int filter = 0;
    double p1 = state.s1, p2 = state.s2;
    for (int i = 0; i < 5; ++i) {
        p1 = state.s1;
        p2 = state.s2;
        double largest = 0.0;
        for (int j = 0; j < ces::kBlockSamples; ++j) {
            const double v = std::clamp<int>(samples[j], -30720, 30719);
            const double r = v + kF0[static_cast<std::size_t>(i)] * p1 + kF1[static_cast<std::size_t>(i)] * p2;
            residuals[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r;
            largest = std::max(largest, std::fabs(r));
            p2 = p1;
            p1 = v;
        }
        if (largest < best) {
            best = largest;
            filter = i;
        }
        if (best <= 7.0) break;
    }
    state.s1 = p1;
    state.s2 = p2;

    // Shift: the largest the residuals allow, 12 at most (the default rounding mode rounds
    // ties to even).
    const long n = std::lrint(best);
    int shift = 0;
    long mask = 16384;
    while (shift < 12 && (mask & (n + mask / 8)) == 0) {
        ++shift;
        mask /= 2;
    }

    // Packing with the quantisation error of the previous samples fed back.
    const double f0 = kF0[static_cast<std::size_t>(filter)];
    const double f1 = kF1[static_cast<std::size_t>(filter)];
    const double scale = static_cast<double>(1 << shift);
    std::array<std::int64_t, 28> packed{};
    for (int j = 0; j < ces::kBlockSamples; ++j) {
        const double a = residuals[static_cast<std::size_t>(filter)][static_cast<std::size_t>(j)] +
                         f0 * state.t1 + f1 * state.t2;
        std::int64_t q = std::llrint(a * scale + 2048.0);
        q &= ~static_cast<std::int64_t>(0xFFF);
        if (q > 28672)
            q = 32767;
        else if (q < -36863)
            q = -32768;
        packed[static_cast<std::size_t>(j)] = q;
        const std::int64_t g = q >> shift;
        state.t2 = state.t1;
        state.t1 = static_cast<double>(g) - a;
    }

    block[0] = static_cast<std::uint8_t>(filter * 16 + shift);
    block[1] = 0;
    for (int j = 0; j < 14; ++j) {
        const std::int64_t low = packed[static_cast<std::size_t>(2 * j)];
        const std::int64_t high = packed[static_cast<std::size_t>(2 * j + 1)];
        block[2 + j] = static_cast<std::uint8_t>(((high >> 8) & 0xF0) | ((low >> 12) & 0x0F));
    }
}

std::int32_t DecodeCesToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage) {
    BinaryFile file(sFilename, BinaryFile::Mode::Read);
    if (!file.IsOpen() || lFileOffset < 0) return 0;
    const std::int64_t fileLength = file.Length();
    if (!RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(fileLength, 0)), lFileOffset, ces::kHeadSize))
        return 0;
    Bytes head(ces::kHeadSize);
    if (!file.ReadAt(lFileOffset, head.data(), ces::kHeadSize)) return 0;

    const std::int64_t dataLength = ReadInt32LE(head, ces::kDataLength);
    const std::int64_t regionOffset[2] = {ReadInt32LE(head, ces::kRegion0), ReadInt32LE(head, ces::kRegion1)};
    // Read without sign, so that rates such as 44100 and 48000 survive.
    const std::int32_t rate = ReadUInt16LE(head, ces::kSampleRate);
    const std::int64_t dataOffset = ReadInt32LE(head, ces::kDataOffset);

    // Each region holds a lead block and L / 32 whole blocks; a partial block at the end of a
    // region carries no complete samples and is left out.
    const std::int64_t l = dataLength - 32;
    if (l <= 0) return 0;
    const std::int64_t blocks = l / 32;
    const std::int64_t dataSize = blocks * kWavBytesPerBlock;
    if (dataSize <= 0 || dataSize > wav::kMaxDataSize) return 0;

    std::int64_t regionStart[2];
    for (int i = 0; i < 2; ++i) {
        regionStart[i] = lFileOffset + dataOffset + regionOffset[i] + ces::kBlockBytes;
        if (regionStart[i] < lFileOffset ||
            !RangeFits(static_cast<std::uint64_t>(fileLength), regionStart[i], blocks * ces::kBlockBytes))
            return 0;
    }

    Bytes image(static_cast<std::size_t>(wav::kHeaderSize + dataSize), 0);
    WriteWavHeader(image.data(), 2, rate, static_cast<std::uint32_t>(dataSize));

    Bytes chunk;
    std::int16_t samples[28];
    for (int i = 0; i < 2; ++i) {
        if (!file.Seek(regionStart[i])) return 0;
        CesDecodeState state;
        std::size_t place = static_cast<std::size_t>(wav::kHeaderSize + 2 * i);
        for (std::int64_t done = 0; done < blocks;) {
            const std::int64_t n = std::min(kBlocksPerChunk, blocks - done);
            chunk.resize(static_cast<std::size_t>(n * ces::kBlockBytes));
            if (file.Read(chunk.data(), static_cast<std::int64_t>(chunk.size())) !=
                static_cast<std::int64_t>(chunk.size()))
                return 0;
            for (std::int64_t b = 0; b < n; ++b) {
                DecodeCesBlock(chunk.data() + b * ces::kBlockBytes, state, samples);
                for (const std::int16_t s : samples) {
                    const auto u = static_cast<std::uint16_t>(s);
                    image[place] = static_cast<std::uint8_t>(u & 0xFF);
                    image[place + 1] = static_cast<std::uint8_t>(u >> 8);
                    place += 4;
                }
            }
            done += n;
        }
    }
    wavImage = std::move(image);
    return static_cast<std::int32_t>(wavImage.size());
}

std::int32_t EncodeWavToCes(const std::string& sWavFile, const std::string& sCesFile, std::string* sError) {
    // The WAV file: 16-bit PCM, one or two channels, at least one whole sample frame.
    WavFileInfo input;
    if (const Outcome read = ReadWavFileInfo(sWavFile, input); !read) return Fail(sError, read.sReason.c_str());
    if (input.nChannels < 1 || input.nChannels > 2)
        return Fail(sError, "only mono and stereo WAV files can be encoded");
    BinaryFile wav(sWavFile, BinaryFile::Mode::Read);
    if (!wav.IsOpen()) return Fail(sError, "cannot open the WAV file");
    // The samples are taken from right behind the format block; when another chunk stands
    // there, its bytes would be encoded as sound, so such a file is refused.
    char chunkName[4] = {};
    if (!wav.ReadAt(input.lDataOffset - 8, chunkName, 4) || std::string(chunkName, 4) != "data")
        return Fail(sError, "the WAV file's data chunk does not follow its format block");
    const int channels = input.nChannels;
    const std::int64_t frameBytes = 2 * channels;
    const std::int64_t frames = input.lDataSize / frameBytes;
    if (frames <= 0) return Fail(sError, "the WAV file holds no samples");
    const std::int64_t blocks = (frames + ces::kBlockSamples - 1) / ces::kBlockSamples;
    const std::int64_t dataLength = 32 * blocks + 32;
    const std::int64_t regionLength = dataLength / 2;

    // The template: its head is kept, its sound data is replaced.
    Bytes head(ces::kHeadSize);
    std::int64_t dataOffset = 0;
    std::int64_t templateLength = 0;
    {
        BinaryFile templ(sCesFile, BinaryFile::Mode::Read);
        if (!templ.IsOpen()) return Fail(sError, "cannot open the CES file");
        templateLength = templ.Length();
        if (!templ.ReadAt(0, head.data(), ces::kHeadSize)) return Fail(sError, "the CES file is too short");
        dataOffset = ReadInt32LE(head, ces::kDataOffset);
    }
    // The sound data follows the head; an offset inside the head would write samples over the
    // fields just set.
    if (dataOffset < ces::kHeadSize || dataOffset > templateLength)
        return Fail(sError, "the CES file's data offset is damaged");
    const std::int64_t end = dataOffset + dataLength;
    const std::int64_t newLength = (end + ces::kFileAlign - 1) / ces::kFileAlign * ces::kFileAlign;
    if (newLength > std::numeric_limits<std::int32_t>::max())
        return Fail(sError, "the WAV file is too long for a CES sound");

    const auto b32 = static_cast<std::int32_t>(dataLength);
    WriteInt32LE(head, ces::kFileLength, static_cast<std::int32_t>(newLength));
    WriteInt32LE(head, ces::kDataLength, b32);
    WriteInt32LE(head, ces::kRegion0, 0);
    WriteInt32LE(head, ces::kRegion1, static_cast<std::int32_t>(regionLength));
    WriteInt32LE(head, ces::kDataLength2, b32);
    WriteInt32LE(head, ces::kDataLengthAligned, b32 % 64 == 0 ? b32 : b32 + b32 % 64 + 64);
    WriteInt32LE(head, ces::kDataOffset, static_cast<std::int32_t>(dataOffset));

    // The new sound goes into a fresh file beside the CES file and replaces it only when whole.
    ReplacingFile replacement(sCesFile);
    if (!replacement.IsOpen()) return Fail(sError, "cannot create the new CES file beside the old one");
    BinaryFile& out = replacement.File();
    auto abandon = [&](const char* text) {
        replacement.Discard();
        return Fail(sError, text);
    };
    const std::uint8_t lead[16] = {};
    if (out.Write(head.data(), ces::kHeadSize) != ces::kHeadSize || !WriteZeros(out, dataOffset - ces::kHeadSize) ||
        out.Write(lead, ces::kBlockBytes) != ces::kBlockBytes)
        return abandon("cannot write the new CES file");

    // Channel 0's blocks go straight to the file; channel 1's region is kept in memory until
    // channel 0's is complete. A mono sound has the same blocks in both regions.
    Bytes region1(static_cast<std::size_t>(regionLength), 0);
    std::size_t region1Place = ces::kBlockBytes;
    if (!wav.Seek(input.lDataOffset)) return abandon("cannot read the WAV file");
    const std::int64_t chunkFrames = kBlocksPerChunk * ces::kBlockSamples;
    Bytes pcm;
    Bytes encoded;
    CesEncodeState state[2];
    std::int16_t left[28], right[28];
    for (std::int64_t blockIndex = 0; blockIndex < blocks;) {
        const std::int64_t n = std::min(kBlocksPerChunk, blocks - blockIndex);
        const std::int64_t wanted = std::min(chunkFrames, frames - blockIndex * ces::kBlockSamples) * frameBytes;
        // Samples past the end of the WAV data (the tail of the last block) are silence.
        pcm.assign(static_cast<std::size_t>(n * ces::kBlockSamples * frameBytes), 0);
        if (wav.Read(pcm.data(), wanted) != wanted) return abandon("cannot read the WAV file");
        encoded.resize(static_cast<std::size_t>(n * ces::kBlockBytes));
        for (std::int64_t b = 0; b < n; ++b, ++blockIndex) {
            const std::uint8_t* p = pcm.data() + b * ces::kBlockSamples * frameBytes;
            for (int j = 0; j < ces::kBlockSamples; ++j) {
                left[j] = static_cast<std::int16_t>(p[j * frameBytes] | (p[j * frameBytes + 1] << 8));
                if (channels == 2)
                    right[j] = static_cast<std::int16_t>(p[j * frameBytes + 2] | (p[j * frameBytes + 3] << 8));
            }
            std::uint8_t flag = blockIndex + 1 == blocks ? ces::kFlagLast : ces::kFlagMiddle;
            if (blockIndex == 0) flag = ces::kFlagFirst;
            std::uint8_t* block0 = encoded.data() + b * ces::kBlockBytes;
            EncodeBlock(left, state[0], block0);
            block0[1] = flag;
            std::uint8_t* block1 = region1.data() + region1Place;
            if (channels == 2) {
                EncodeBlock(right, state[1], block1);
                block1[1] = flag;
            } else {
                std::copy(block0, block0 + ces::kBlockBytes, block1);
            }
            region1Place += ces::kBlockBytes;
        }
        if (out.Write(encoded.data(), static_cast<std::int64_t>(encoded.size())) !=
            static_cast<std::int64_t>(encoded.size()))
            return abandon("cannot write the new CES file");
    }
    wav.Close();
    if (out.Write(region1.data(), regionLength) != regionLength || !WriteZeros(out, newLength - end) || !out.Flush())
        return abandon("cannot write the new CES file");
    // Flushed just above, where a failure still counts as one of writing.
    if (!replacement.Commit(ReplacingFile::Sync::NoFlush)) return Fail(sError, "cannot replace the CES file");
    return static_cast<std::int32_t>(newLength);
}

}  // namespace vantrel
