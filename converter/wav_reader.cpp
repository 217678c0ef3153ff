/*
 * Parses a WAV header into channel count, rate and frame count, then hands out the samples as
 * native 16-bit integers. Open walks the chunk headers, keeping its own byte position beside the
 * stream's, and returns true with the stream standing on the first sample byte. Read carries on
 * from there without seeking, so it needs a successful Open first. The two share m_framesLeft,
 * which Open fills and Read counts down to 0.
 */
#include "converter/wav_reader.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace mirelant {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Bytes 44 AC give 0xAC44 = 44100. The unsigned 32-bit result lets LE32 shift the upper half by 16
// without touching a sign bit.
std::uint32_t LE16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t LE32(const std::uint8_t* p) { return LE16(p) | (LE16(p + 2) << 16); }

}  // namespace

bool WavReader::Open(const std::string& path) {
    m_file.reset(std::fopen(path.c_str(), "rb"));
    if (!m_file) {
        m_error = "cannot open '" + path + "'";
        return false;
    }
    std::FILE* f = m_file.get();
    struct stat info {};
    const std::uint64_t length = ::fstat(::fileno(f), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    std::uint8_t riff[12];
    // The RIFF size in bytes 4 to 7 is ignored; the length from fstat bounds the walk instead.
    if (std::fread(riff, 1, 12, f) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        m_error = "'" + path + "' is not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::uint64_t position = 12;
    while (true) {
        std::uint8_t chunk[8];
        if (std::fread(chunk, 1, 8, f) != 8) {
            m_error = haveFormat ? "'" + path + "' has no data chunk" : "'" + path + "' has no format chunk";
            return false;
        }
        position += 8;
        const std::uint32_t size = LE32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach up to byte 15, hence the minimum of 16; the maximum
            // limits what a false size can allocate.
            if (size < 16 || size > 4096) {
                m_error = "'" + path + "' has a format chunk of " + std::to_string(size) + " bytes";
                return false;
            }
            std::vector<std::uint8_t> fmt(size);
            if (std::fread(fmt.data(), 1, size, f) != size) {
                m_error = "'" + path + "' ends inside its format chunk";
                return false;
            }
            std::uint32_t tag = LE16(&fmt[0]);
            // The extensible form names its real format in the first two bytes of its sub-format.
            if (tag == kFormatExtensible && size >= 40) tag = LE16(&fmt[24]);
            m_channels = static_cast<int>(LE16(&fmt[2]));
            m_rate = LE32(&fmt[4]);
            const std::uint32_t bits = LE16(&fmt[14]);
            const std::uint32_t block = LE16(&fmt[12]);
            if (tag != kFormatPcm || bits != 16) {
                m_error = "'" + path + "' is not 16-bit PCM (format " + std::to_string(tag) + ", " +
                          std::to_string(bits) + " bits per sample)";
                return false;
            }
            if (m_channels != 1 && m_channels != 2) {
                m_error = "'" + path + "' has " + std::to_string(m_channels) + " channels; only mono and stereo are read";
                return false;
            }
            if (block != 2u * static_cast<std::uint32_t>(m_channels) || m_rate == 0) {
                m_error = "'" + path + "' has an inconsistent format chunk (rate " + std::to_string(m_rate) +
                          ", block size " + std::to_string(block) + ")";
                return false;
            }
            haveFormat = true;
            position += size;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                m_error = "'" + path + "' has its data chunk before its format chunk";
                return false;
            }
            const std::uint64_t block = 2ull * static_cast<std::uint64_t>(m_channels);
            // Testing first keeps the unsigned subtraction from wrapping. With stereo data at 44
            // in a 245-byte file and a claimed size of 1000, 201 bytes are available: 201 / 4 = 50
            // frames, and the file counts as cut short.
            const std::uint64_t available = length > position ? length - position : 0;
            m_frames = std::min<std::uint64_t>(size, available) / block;
            m_cutShort = size > available;
            m_framesLeft = m_frames;
            return true;
        } else {
            position += size;
        }
        if (size % 2 == 1) ++position;  // chunks keep an even length
        // fseek accepts offsets past the end of a file, so the comparison is what catches a chunk
        // that overruns it.
        if (position > length || std::fseek(f, static_cast<long>(position), SEEK_SET) != 0) {
            m_error = "'" + path + "' ends inside a chunk";
            return false;
        }
    }
}

std::size_t WavReader::Read(std::int16_t* out, std::size_t maxFrames) {
    if (!m_file || m_framesLeft == 0) return 0;
    // Stopping at the frames left keeps chunks that follow the data from being read as samples.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxFrames, m_framesLeft));
    const auto channels = static_cast<std::size_t>(m_channels);
    std::vector<std::uint8_t> raw(want * channels * 2);
    // One fread item is a whole frame, so a partial frame at the end is not counted. The caller's
    // buffer needs room for maxFrames times the channel count.
    const std::size_t got = std::fread(raw.data(), 2 * channels, want, m_file.get());
    for (std::size_t i = 0; i < got * channels; ++i)
        out[i] = static_cast<std::int16_t>(LE16(&raw[2 * i]));
    // The file gave less than Open measured; clearing the remainder makes later calls return 0.
    if (got < want) {
        m_cutShort = true;
        m_framesLeft = 0;
    } else {
        m_framesLeft -= got;
    }
    return got;
}

}  // namespace mirelant
