// adx2mp3 ADX MP3: decodes an ADX stream and encodes it as an MP3 file.
#include "converter/adx2mp3.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
    vantrel::ProgramArguments utf8(argc, argv);
    argv = utf8.Argv();
    return vantrel::ExitOnOutOfMemory("adx2mp3", [&] { return mirelant::Adx2Mp3Main(argc, argv); });
}
