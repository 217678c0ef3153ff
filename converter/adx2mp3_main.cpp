// adx2mp3 ADX MP3: decodes an ADX stream and encodes it as an MP3 file.
#include "converter/adx2mp3.h"
#include "platform/out_of_memory.h"

int main(int argc, char** argv) {
    return vantrel::ExitOnOutOfMemory("adx2mp3", [&] { return mirelant::Adx2Mp3Main(argc, argv); });
}
