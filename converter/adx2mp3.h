// The ADX to MP3 converter behind the adx2mp3 program: the stream is decoded at full gain and
// encoded with LAME (variable bit rate, high quality).
#pragma once

#include <string>

namespace mirelant {

// Converts `adxPath` into `mp3Path`. The MP3 file appears only when complete; on failure an
// earlier file of that name is left as it was. `warning` receives a note when the stream ends
// before its declared samples (what is there is converted).
bool ConvertAdxToMp3(const std::string& adxPath, const std::string& mp3Path, std::string& error, std::string& warning);

// The program: adx2mp3 ADX MP3. Returns its exit status.
int Adx2Mp3Main(int argc, char** argv);

}  // namespace mirelant
