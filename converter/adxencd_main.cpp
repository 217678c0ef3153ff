// adxencd WAV ADX [options]: encodes a 16-bit PCM WAV file into an ADX stream.
#include "converter/adxencd.h"

int main(int argc, char** argv) { return mirelant::AdxEncdMain(argc, argv); }
