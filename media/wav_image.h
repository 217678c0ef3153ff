// WAV images: a complete RIFF WAVE file of 16-bit PCM held in memory, a 44-byte header followed
// by the interleaved little-endian samples (platform/wav_file.h). Every decoder of the toolkit
// produces this layout; the player plays it and the viewer writes it to disk unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/bytes.h"
#include "platform/outcome.h"
#include "platform/wav_file.h"

namespace vantrel {

// The PCM format of an image or file: the 16 bytes from offset 20 of the header.
struct PcmFormat {
    std::int16_t nFormatTag = 1;
    std::int16_t nChannels = 0;
    std::int32_t lSampleRate = 0;
    std::int32_t lByteRate = 0;
    std::int16_t nBlockAlign = 0;
    std::int16_t nBitsPerSample = 16;
};

// Receives a WAV image piece by piece as a decoder makes it: first the 44-byte header, then
// the samples in order. Returning false stops the decoder, which then fails.
using WavSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

// Runs a streaming decoder into a whole image held in memory: `wavImage` gets the image when
// the decoder succeeds, and also when it fails after its header (cut at the failure, the rest
// of the declared length zero); it is left as it was when the decoder gives no header.
std::int32_t CollectWavImage(const std::function<std::int32_t(const WavSink& sink)>& decode, Bytes& wavImage);

// A whole image of the interleaved 16-bit samples. Empty when the data would not fit an image.
Bytes MakeWavImage(std::int16_t channels, std::int32_t sampleRate, std::span<const std::int16_t> samples);

// The format of an image and the extent of its samples as the player sees them: the format at
// offset 20 and the data size at 40, cut to the bytes the image really holds. False when the
// image is shorter than its header.
bool ReadWavImageFormat(ByteView image, PcmFormat& format, std::int64_t& dataOffset, std::int64_t& dataSize);

// ReadWavFileInfo and the samples themselves, interleaved (info.lDataSize / 2 values). A file
// that ends before its declared data does yields the whole frames it holds.
Outcome ReadWavFile(const std::string& sFile, WavFileInfo& info, std::vector<std::int16_t>& samples);

}  // namespace vantrel
