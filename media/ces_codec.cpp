#include "media/ces_codec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "media/compressed_wrapper.h"
#include "media/wav_image.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/replacing_file.h"
#include "platform/temp_folder.h"
#include "platform/whole_file.h"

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

std::int32_t DecodeCesToWav(const std::string& sFilename, std::int64_t lFileOffset, Bytes& wavImage, std::int64_t lFileEnd) {
    // A sound that cannot be read whole leaves the image as it was.
    Bytes image;
    const std::int32_t length = CollectWavImage(
        [&](const WavSink& sink) { return DecodeCesToWavStream(sFilename, lFileOffset, sink, lFileEnd); }, image);
    if (length > 0) wavImage = std::move(image);
    return length;
}

namespace {

// Where the decoder reads a CES sound from: `count` bytes at an absolute position into `data`,
// true only when all of them were there; and the length of what holds the sound.
struct CesSource {
    std::function<bool(std::int64_t position, std::uint8_t* data, std::int64_t count)> readAt;
    std::int64_t length = 0;
};

std::int32_t DecodeCesStream(const CesSource& source, std::int64_t lFileOffset, const WavSink& sink) {
    if (lFileOffset < 0) return 0;
    const std::int64_t fileLength = source.length;
    if (!RangeFits(static_cast<std::uint64_t>(std::max<std::int64_t>(fileLength, 0)), lFileOffset, ces::kHeadSize))
        return 0;
    Bytes head(ces::kHeadSize);
    if (!source.readAt(lFileOffset, head.data(), ces::kHeadSize)) return 0;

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

    std::uint8_t header[wav::kHeaderSize];
    WriteWavHeader(header, 2, rate, static_cast<std::uint32_t>(dataSize));
    if (!sink(header, sizeof header)) return 0;

    // The two regions are read side by side, a chunk of blocks of each, and interleaved.
    Bytes chunk(static_cast<std::size_t>(kBlocksPerChunk * ces::kBlockBytes));
    Bytes pcm(static_cast<std::size_t>(kBlocksPerChunk * kWavBytesPerBlock));
    CesDecodeState state[2];
    std::int16_t samples[28];
    for (std::int64_t done = 0; done < blocks;) {
        const std::int64_t n = std::min(kBlocksPerChunk, blocks - done);
        for (int i = 0; i < 2; ++i) {
            if (!source.readAt(regionStart[i] + done * ces::kBlockBytes, chunk.data(), n * ces::kBlockBytes)) return 0;
            std::size_t place = static_cast<std::size_t>(2 * i);
            for (std::int64_t b = 0; b < n; ++b) {
                DecodeCesBlock(chunk.data() + b * ces::kBlockBytes, state[i], samples);
                for (const std::int16_t s : samples) {
                    const auto u = static_cast<std::uint16_t>(s);
                    pcm[place] = static_cast<std::uint8_t>(u & 0xFF);
                    pcm[place + 1] = static_cast<std::uint8_t>(u >> 8);
                    place += 4;
                }
            }
        }
        if (!sink(pcm.data(), static_cast<std::size_t>(n * kWavBytesPerBlock))) return 0;
        done += n;
    }
    return static_cast<std::int32_t>(wav::kHeaderSize + dataSize);
}

}  // namespace

std::int32_t DecodeCesToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                  std::int64_t lFileEnd) {
    BinaryFile file(sFilename, BinaryFile::Mode::Read);
    if (!file.IsOpen()) return 0;
    file.LimitTo(lFileEnd);
    const CesSource source{[&](std::int64_t at, std::uint8_t* data, std::int64_t count) { return file.ReadAt(at, data, count); },
                           file.Length()};
    return DecodeCesStream(source, lFileOffset, sink);
}

std::int32_t DecodeCesBufferToWavStream(ByteView sound, const WavSink& sink) {
    const CesSource source{[&](std::int64_t at, std::uint8_t* data, std::int64_t count) {
                               if (!RangeFits(sound.size(), at, count)) return false;
                               std::copy_n(sound.begin() + at, count, data);
                               return true;
                           },
                           static_cast<std::int64_t>(sound.size())};
    return DecodeCesStream(source, 0, sink);
}

std::int32_t DecodeCesSoundToWavStream(const std::string& sFilename, std::int64_t lFileOffset, const WavSink& sink,
                                       std::int64_t lFileEnd) {
    Bytes sound;
    if (InflateWrapperAt(sFilename, lFileOffset, sound, lFileEnd)) return DecodeCesBufferToWavStream(sound, sink);
    return DecodeCesToWavStream(sFilename, lFileOffset, sink, lFileEnd);
}

namespace {

// The WAV file being encoded: open at its samples, 16-bit PCM of one or two channels.
struct WavInput {
    BinaryFile file;
    WavFileInfo info;
    std::int64_t lFrames = 0;  // whole sample frames
    std::int64_t lBlocks = 0;  // blocks per channel, the last one padded with silence
};

// Where the new sound's parts go: the template's head with the new fields, the sound data
// from lDataOffset on (a lead block and the blocks of channel 0, then channel 1's region),
// zeros up to lNewLength.
struct CesLayout {
    Bytes head = Bytes(ces::kHeadSize);
    std::int64_t lDataOffset = 0;
    std::int64_t lDataLength = 0;    // B = 32 + 32 x blocks per channel
    std::int64_t lRegionLength = 0;  // one channel's region, its lead block included
    std::int64_t lNewLength = 0;     // the whole file, a multiple of 2048
};

Outcome OpenWavInput(const std::string& sWavFile, WavInput& input) {
    if (Outcome read = OpenWavFile(sWavFile, input.file, input.info); !read) return read;
    if (input.info.nChannels > 2) return Outcome::Failure("only mono and stereo WAV files can be encoded");
    input.lFrames = input.info.lDataSize / (2 * input.info.nChannels);
    if (input.lFrames <= 0) return Outcome::Failure("the WAV file holds no samples");
    input.lBlocks = (input.lFrames + ces::kBlockSamples - 1) / ces::kBlockSamples;
    return Outcome::Success();
}

// Lays the new sound out for `blocks` blocks per channel from the template's head (its first
// kHeadSize bytes) and its length. The head keeps everything but the lengths, offsets and
// flags computed here.
Outcome PlanCesSound(ByteView templateSound, std::int64_t templateLength, std::int64_t blocks, CesLayout& layout) {
    if (templateSound.size() < static_cast<std::size_t>(ces::kHeadSize)) return Outcome::Failure("the CES file is too short");
    std::copy_n(templateSound.begin(), ces::kHeadSize, layout.head.begin());
    layout.lDataOffset = ReadInt32LE(layout.head, ces::kDataOffset);
    // The sound data follows the head; an offset inside the head would write samples over the
    // fields just set.
    if (layout.lDataOffset < ces::kHeadSize || layout.lDataOffset > templateLength)
        return Outcome::Failure("the CES file's data offset is damaged");
    layout.lDataLength = 32 * blocks + 32;
    layout.lRegionLength = layout.lDataLength / 2;
    const std::int64_t end = layout.lDataOffset + layout.lDataLength;
    layout.lNewLength = (end + ces::kFileAlign - 1) / ces::kFileAlign * ces::kFileAlign;
    if (layout.lNewLength > std::numeric_limits<std::int32_t>::max())
        return Outcome::Failure("the WAV file is too long for a CES sound");

    const auto b32 = static_cast<std::int32_t>(layout.lDataLength);
    Bytes& head = layout.head;
    WriteInt32LE(head, ces::kFileLength, static_cast<std::int32_t>(layout.lNewLength));
    WriteInt32LE(head, ces::kDataLength, b32);
    WriteInt32LE(head, ces::kRegion0, 0);
    WriteInt32LE(head, ces::kRegion1, static_cast<std::int32_t>(layout.lRegionLength));
    WriteInt32LE(head, ces::kDataLength2, b32);
    WriteInt32LE(head, ces::kDataLengthAligned, b32 % 64 == 0 ? b32 : b32 + b32 % 64 + 64);
    WriteInt32LE(head, ces::kDataOffset, static_cast<std::int32_t>(layout.lDataOffset));
    return Outcome::Success();
}

// The block flag of block `index` of `blocks`: first, middle or last (a single block is first).
std::uint8_t BlockFlag(std::int64_t index, std::int64_t blocks) {
    if (index == 0) return ces::kFlagFirst;
    return index + 1 == blocks ? ces::kFlagLast : ces::kFlagMiddle;
}

// Encodes the blocks of one chunk of interleaved PCM, `count` blocks from block `first` on:
// channel 0's into `region0`, channel 1's (for mono the same blocks again) into `region1`,
// each at the same place.
void EncodeChunk(const std::uint8_t* pcm, int channels, std::int64_t first, std::int64_t count, std::int64_t blocks,
                 CesEncodeState state[2], std::uint8_t* region0, std::uint8_t* region1) {
    const std::int64_t frameBytes = 2 * channels;
    std::int16_t left[ces::kBlockSamples], right[ces::kBlockSamples];
    for (std::int64_t b = 0; b < count; ++b) {
        const std::uint8_t* p = pcm + b * ces::kBlockSamples * frameBytes;
        for (int j = 0; j < ces::kBlockSamples; ++j) {
            left[j] = static_cast<std::int16_t>(p[j * frameBytes] | (p[j * frameBytes + 1] << 8));
            if (channels == 2) right[j] = static_cast<std::int16_t>(p[j * frameBytes + 2] | (p[j * frameBytes + 3] << 8));
        }
        const std::uint8_t flag = BlockFlag(first + b, blocks);
        std::uint8_t* block0 = region0 + b * ces::kBlockBytes;
        std::uint8_t* block1 = region1 + b * ces::kBlockBytes;
        EncodeBlock(left, state[0], block0);
        block0[1] = flag;
        if (channels == 2) {
            EncodeBlock(right, state[1], block1);
            block1[1] = flag;
        } else {
            std::copy(block0, block0 + ces::kBlockBytes, block1);
        }
    }
}

// Writes the sound data: channel 0's region (a lead block, then its blocks) and behind it
// channel 1's (a lead block, its blocks, zeros up to the region's length), both chunk by chunk
// at their places, so that memory stays the same whatever the sound's length. Leaves the file
// positioned at the end of channel 1's region.
Outcome WriteSoundData(WavInput& input, const CesLayout& layout, BinaryFile& out) {
    const Outcome cannotWrite = Outcome::Failure("cannot write the new CES file");
    const std::uint8_t lead[ces::kBlockBytes] = {};
    const std::int64_t region0At = out.Position();
    const std::int64_t region1At = region0At + ces::kBlockBytes + input.lBlocks * ces::kBlockBytes;
    if (region0At < 0 || out.Write(lead, ces::kBlockBytes) != ces::kBlockBytes) return cannotWrite;
    if (!input.file.Seek(input.info.lDataOffset)) return Outcome::Failure("cannot read the WAV file");
    const int channels = input.info.nChannels;
    const std::int64_t frameBytes = 2 * channels;
    Bytes pcm, encoded0, encoded1;
    CesEncodeState state[2];
    for (std::int64_t first = 0; first < input.lBlocks;) {
        const std::int64_t n = std::min(kBlocksPerChunk, input.lBlocks - first);
        const std::int64_t wanted = std::min(n * ces::kBlockSamples, input.lFrames - first * ces::kBlockSamples) * frameBytes;
        // Samples past the end of the WAV data (the tail of the last block) are silence.
        pcm.assign(static_cast<std::size_t>(n * ces::kBlockSamples * frameBytes), 0);
        if (input.file.Read(pcm.data(), wanted) != wanted) return Outcome::Failure("cannot read the WAV file");
        const auto bytes = static_cast<std::size_t>(n * ces::kBlockBytes);
        encoded0.resize(bytes);
        encoded1.resize(bytes);
        EncodeChunk(pcm.data(), channels, first, n, input.lBlocks, state, encoded0.data(), encoded1.data());
        const std::int64_t at = ces::kBlockBytes + first * ces::kBlockBytes;
        if (!out.WriteAt(region0At + at, encoded0.data(), static_cast<std::int64_t>(bytes)) ||
            !out.WriteAt(region1At + at, encoded1.data(), static_cast<std::int64_t>(bytes)))
            return cannotWrite;
        first += n;
    }
    if (!out.WriteAt(region1At, lead, ces::kBlockBytes) || !out.Seek(region1At + ces::kBlockBytes + input.lBlocks * ces::kBlockBytes) ||
        !WriteZeros(out, layout.lRegionLength - ces::kBlockBytes - input.lBlocks * ces::kBlockBytes))
        return cannotWrite;
    return Outcome::Success();
}

// The whole new sound into `out` from its start: the head, zeros up to the sound data, the
// data, zeros up to the new length. Flushed when complete.
Outcome WriteCesSound(WavInput& input, const CesLayout& layout, BinaryFile& out) {
    Outcome written = Outcome::Failure("cannot write the new CES file");
    if (out.Write(layout.head.data(), ces::kHeadSize) == ces::kHeadSize && WriteZeros(out, layout.lDataOffset - ces::kHeadSize))
        written = WriteSoundData(input, layout, out);
    input.file.Close();
    if (written && !(WriteZeros(out, layout.lNewLength - layout.lDataOffset - layout.lDataLength) && out.Flush()))
        written = Outcome::Failure("cannot write the new CES file");
    return written;
}

Outcome EncodeIntoCes(const std::string& sWavFile, const std::string& sCesFile, std::int64_t& lNewLength) {
    WavInput input;
    if (Outcome opened = OpenWavInput(sWavFile, input); !opened) return opened;
    CesLayout layout;
    {
        BinaryFile templ(sCesFile, BinaryFile::Mode::Read);
        if (!templ.IsOpen()) return Outcome::Failure("cannot open the CES file");
        Bytes head(ces::kHeadSize);
        if (!templ.ReadAt(0, head.data(), ces::kHeadSize)) return Outcome::Failure("the CES file is too short");
        if (Outcome planned = PlanCesSound(head, templ.Length(), input.lBlocks, layout); !planned) return planned;
    }

    // The new sound goes into a fresh file beside the CES file and replaces it only when whole.
    ReplacingFile replacement(sCesFile);
    if (!replacement.IsOpen()) return Outcome::Failure("cannot create the new CES file beside the old one");
    if (Outcome written = WriteCesSound(input, layout, replacement.File()); !written) {
        replacement.Discard();
        return written;
    }
    // Flushed just above, where a failure still counts as one of writing.
    if (!replacement.Commit(ReplacingFile::Sync::NoFlush)) return Outcome::Failure("cannot replace the CES file");
    lNewLength = layout.lNewLength;
    return Outcome::Success();
}

// Encodes into `out` from its current position; `lNewLength` the length written.
Outcome EncodeIntoCesFile(const std::string& sWavFile, ByteView templateSound, BinaryFile& out, std::int64_t& lNewLength) {
    WavInput input;
    if (Outcome opened = OpenWavInput(sWavFile, input); !opened) return opened;
    CesLayout layout;
    if (Outcome planned = PlanCesSound(templateSound, static_cast<std::int64_t>(templateSound.size()), input.lBlocks, layout); !planned)
        return planned;
    if (Outcome written = WriteCesSound(input, layout, out); !written) return written;
    lNewLength = layout.lNewLength;
    return Outcome::Success();
}

Outcome EncodeIntoCesBuffer(const std::string& sWavFile, ByteView templateSound, Bytes& newSound) {
    // Written through a scratch file the system removes on its own, then taken in whole.
    BinaryFile scratch;
    if (!OpenScratchFile(scratch)) return Outcome::Failure("cannot make a scratch file");
    std::int64_t length = 0;
    if (Outcome written = EncodeIntoCesFile(sWavFile, templateSound, scratch, length); !written) return written;
    Bytes sound(static_cast<std::size_t>(length));
    if (!scratch.ReadAt(0, sound.data(), length)) return Outcome::Failure("cannot read the scratch file back");
    newSound = std::move(sound);
    return Outcome::Success();
}

}  // namespace

std::int32_t EncodeWavToCes(const std::string& sWavFile, const std::string& sCesFile, Outcome* outcome) {
    std::int64_t length = 0;
    Outcome encoded = EncodeIntoCes(sWavFile, sCesFile, length);
    const bool ok = encoded.Ok();
    if (outcome != nullptr) *outcome = std::move(encoded);
    return ok ? static_cast<std::int32_t>(length) : 0;
}

std::int32_t EncodeWavToCesBuffer(const std::string& sWavFile, ByteView templateSound, Bytes& newSound, Outcome* outcome) {
    Outcome encoded = EncodeIntoCesBuffer(sWavFile, templateSound, newSound);
    const bool ok = encoded.Ok();
    if (outcome != nullptr) *outcome = std::move(encoded);
    return ok ? static_cast<std::int32_t>(newSound.size()) : 0;
}

std::int64_t EncodeWavToCesFile(const std::string& sWavFile, ByteView templateSound, BinaryFile& out, Outcome* outcome) {
    std::int64_t length = 0;
    Outcome encoded = EncodeIntoCesFile(sWavFile, templateSound, out, length);
    const bool ok = encoded.Ok();
    if (outcome != nullptr) *outcome = std::move(encoded);
    return ok ? length : 0;
}

std::int64_t EncodeWavIntoCesFile(const std::string& sWavFile, const std::string& sCesFile, bool& bWrapped, Outcome* outcome) {
    Bytes sound;
    bWrapped = InflateWrapperAt(sCesFile, 0, sound);
    if (!bWrapped) return EncodeWavToCes(sWavFile, sCesFile, outcome);
    // The wrapped sound is encoded in memory and wrapped again with the file's own tag, then
    // replaces the file whole.
    std::uint8_t tag[4] = {};
    if (BinaryFile file(sCesFile, BinaryFile::Mode::Read); !file.ReadAt(wrapper::kTag, tag, sizeof tag)) {
        if (outcome != nullptr) *outcome = Outcome::Failure("cannot read the CES file");
        return 0;
    }
    Bytes newSound, wrapped;
    if (EncodeWavToCesBuffer(sWavFile, sound, newSound, outcome) <= 0) return 0;
    if (DeflateBufferToWrapper(newSound, ReadUInt32LE(tag, 0), wrapped) <= 0) {
        if (outcome != nullptr) *outcome = Outcome::Failure("cannot compress the new CES sound");
        return 0;
    }
    if (!ReplaceWholeFile(sCesFile, wrapped)) {
        if (outcome != nullptr) *outcome = Outcome::Failure("cannot replace the CES file");
        return 0;
    }
    if (outcome != nullptr) *outcome = Outcome::Success();
    return static_cast<std::int64_t>(wrapped.size());
}

}  // namespace vantrel
