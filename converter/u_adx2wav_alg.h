// The converter's own ADX to WAV decoder. It reads a standalone .adx file and writes a 16-bit
// PCM WAV file frame by frame, at half the amplitude of the toolkit's decoder, letting a
// prediction sum that leaves the 32-bit range wrap instead of failing. Everything it has to
// say goes through a ConversionReport, so the window decides how to show it.
#pragma once

#include <cstdint>
#include <string>

namespace mirelant {

// The texts the converter shows, exactly as the window presents them (UTF-8).
inline constexpr const char* kMsgCannotOpenAdx = "Não foi possível abrir o arquivo ADX!";
inline constexpr const char* kMsgNotAdx = "O arquivo selecionado não está no formato ADX!";
inline constexpr const char* kMsgCannotCreateWav = "Não foi possivel criar arquivo WAV!";
inline constexpr const char* kMsgConverted = "Arquivo convertido com sucesso!";
// A stream with neither one nor two channels cannot be written as the converter's WAV files.
inline constexpr const char* kMsgUnsupportedChannels =
    "O arquivo ADX tem um número de canais que o conversor não aceita (só Mono ou Estéreo)!";

// Receives the stream's description and the closing message of one conversion. Called on the
// thread that runs the conversion.
class ConversionReport {
public:
    virtual ~ConversionReport() = default;
    // The three label texts: channels ("2 (Estéreo)"), rate ("22050 Hz"), byte rate ("88200 bytes").
    virtual void SetLabels(const std::string& canal, const std::string& freq, const std::string& byte) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

// History of one channel: the previous decoded sample and the one before it.
struct ChannelHistory {
    std::int16_t h1 = 0;
    std::int16_t h2 = 0;
};

// Decodes one 18-byte frame of one channel into 32 samples: nibble × 8192 × scale plus the
// fixed prediction, summed with 32-bit wrap-around, floored by 14 bits and clamped to 16 bits.
void DecodeConverterFrame(const std::uint8_t* frame, ChannelHistory& history, std::int16_t* samples);

// The channel count as the window names it: 1 "Mono", 2 "Estéreo", otherwise empty.
std::string ChannelName(int channels);

// Converts `sourcePath` (an .adx file) into `destPath` (a .wav file). A stream whose file ends
// before its declared sample count is converted up to its last complete frame, and the WAV
// header then gives the samples actually written. The WAV appears under its name only when it
// is complete, so a failed conversion leaves an existing file there untouched.
void ConvertAdxToWavFile(const std::string& sourcePath, const std::string& destPath, ConversionReport& report);

}  // namespace mirelant
