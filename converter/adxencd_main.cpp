// adxencd WAV ADX [options]: encodes a 16-bit PCM WAV file into an ADX stream.
#include "converter/adxencd.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
    vantrel::ProgramArguments utf8(argc, argv);
    argv = utf8.Argv();
    return vantrel::ExitOnOutOfMemory("adxencd", [&] { return mirelant::AdxEncdMain(argc, argv); });
}
