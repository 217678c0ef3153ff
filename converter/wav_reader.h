// Reads 16-bit PCM RIFF WAVE files of one or two channels for the encoder, chunk by chunk as
// every program here reads them (platform/wav_file.h), and streams their samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

namespace mirelant {

class WavReader {
public:
    // Opens `path` and reads its layout. False, with a reason in Error(), when the file cannot
    // be read or is not 16-bit PCM with one or two channels.
    bool Open(const std::string& path);

    int Channels() const { return m_channels; }
    std::uint32_t SampleRate() const { return m_rate; }
    // Sample frames (one sample per channel) in the data chunk.
    std::uint64_t Frames() const { return m_frames; }

    // Reads up to `maxFrames` interleaved frames; returns how many were read (0 at the end).
    std::size_t Read(std::int16_t* out, std::size_t maxFrames);
    // True when the file ended before the frames the layout promised.
    bool CutShort() const { return m_cutShort; }

    const std::string& Error() const { return m_error; }

private:
    vantrel::BinaryFile m_file;
    int m_channels = 0;
    std::uint32_t m_rate = 0;
    std::uint64_t m_frames = 0, m_framesLeft = 0;
    bool m_cutShort = false;
    std::string m_error;
    std::vector<std::uint8_t> m_raw;  // the bytes of a read, where they are not read in place
};

}  // namespace mirelant
