/*
 * Streams the samples of a mono or stereo 16-bit WAV file. Open takes the layout and leaves the
 * file at the first sample; Read continues from there and counts m_framesLeft down, so Open has to
 * succeed first. Either one can set m_cutShort, Open from the layout and Read on a short read.
 */
#include "converter/wav_reader.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "platform/bytes.h"
#include "platform/wav_file.h"

namespace mirelant {

bool WavReader::Open(const std::string& path) {
    vantrel::WavFileInfo info;
    if (const vantrel::Outcome read = vantrel::OpenWavFile(path, m_file, info); !read) {
        m_error = "'" + path + "': " + read.Reason();
        return false;
    }
    if (info.nChannels > 2) {
        m_error = "'" + path + "' has " + std::to_string(info.nChannels) + " channels; only mono and stereo are read";
        return false;
    }
    m_channels = info.nChannels;
    m_rate = static_cast<std::uint32_t>(info.lSampleRate);
    // Integer division drops an incomplete last frame: 1002 data bytes in stereo make 250 frames.
    m_frames = m_framesLeft = static_cast<std::uint64_t>(info.lDataSize / (2 * info.nChannels));
    m_cutShort = info.bCutShort;
    if (!m_file.Seek(info.lDataOffset)) {
        m_error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

std::size_t WavReader::Read(std::int16_t* out, std::size_t maxFrames) {
    if (!m_file.IsOpen() || m_framesLeft == 0) return 0;
    // Capping at the frames left keeps any chunk after the data from being read as samples.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxFrames, m_framesLeft));
    const auto frameBytes = 2 * static_cast<std::int64_t>(m_channels);
    // The samples are little-endian in the file: on a little-endian machine they are read
    // straight into place, elsewhere each is put together from its bytes.
    std::int64_t read = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // A negative result counts as nothing read, so a failed read ends the stream like a short
        // file.
        read = std::max<std::int64_t>(m_file.Read(out, static_cast<std::int64_t>(want) * frameBytes), 0);
    } else {
        m_raw.resize(want * static_cast<std::size_t>(frameBytes));
        read = std::max<std::int64_t>(m_file.Read(m_raw.data(), static_cast<std::int64_t>(m_raw.size())), 0);
        for (std::size_t i = 0; i < static_cast<std::size_t>(read / 2); ++i)
            out[i] = vantrel::ReadInt16LE(m_raw, static_cast<std::int64_t>(2 * i));
    }
    // Only whole frames count: 10 bytes of stereo give 2.
    const auto got = static_cast<std::size_t>(read / frameBytes);
    if (got < want) {
        // With no frames left, later calls return 0 without reading the file again.
        m_cutShort = true;
        m_framesLeft = 0;
    } else {
        m_framesLeft -= got;
    }
    return got;
}

}  // namespace mirelant
