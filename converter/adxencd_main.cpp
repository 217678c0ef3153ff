// adxencd WAV ADX [options]: encodes a 16-bit PCM WAV file into an ADX stream.
#include "converter/adxencd.h"
#include "platform/out_of_memory.h"

int main(int argc, char** argv) {
    return vantrel::ExitOnOutOfMemory("adxencd", [&] { return mirelant::AdxEncdMain(argc, argv); });
}
