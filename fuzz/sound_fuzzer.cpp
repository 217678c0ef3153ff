// Hands arbitrary bytes to every sound reader: the ADX and CES decoders, the WAV file reader
// and the compressed wrapper. The first byte chooses where the stream starts.
#include <cstdint>
#include <string>

#include "media/adx_decoder.h"
#include "media/ces_codec.h"
#include "media/compressed_wrapper.h"
#include "media/wav_image.h"
#include "testkit/afs_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    if (size == 0) return 0;
    const std::int64_t offset = data[0] % 8;
    const std::string path = dir.File("input.bin");
    vantrel::testkit::WriteFile(path, vantrel::Bytes(data + 1, data + size));
    vantrel::Bytes image;
    (void)vantrel::DecodeAdxToWav(path, offset, image);
    (void)vantrel::DecodeCesToWav(path, offset, image);
    vantrel::WavFileInfo info;
    std::vector<std::int16_t> samples;
    (void)vantrel::ReadWavFile(path, info, samples);
    vantrel::Bytes inflated;
    (void)vantrel::InflateWrapperBuffer(vantrel::ByteView(data + 1, size - 1), inflated);
    return 0;
}
