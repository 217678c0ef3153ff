// Reads 16-bit PCM RIFF WAVE files chunk by chunk: the "fmt " and "data" chunks may stand
// anywhere among other chunks (LIST, fact, …), odd-sized chunks carry their pad byte, and a data
// chunk that claims more than the file holds is read up to the file's last whole sample frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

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
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    int m_channels = 0;
    std::uint32_t m_rate = 0;
    std::uint64_t m_frames = 0, m_framesLeft = 0;
    bool m_cutShort = false;
    std::string m_error;
};

}  // namespace mirelant
