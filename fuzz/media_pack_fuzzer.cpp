// Hands arbitrary bytes to the media pack and asks for everything it offers: names, item
// places, texts, every picture as a bitmap file and every sound as a WAV image.
#include <cstdint>
#include <string>

#include "media/media_pack.h"
#include "testkit/afs_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    const std::string path = dir.File("input.bin");
    vantrel::testkit::WriteFile(path, vantrel::Bytes(data, data + size));
    vantrel::clsMediaPack pack;
    if (pack.LoadInfo(path, 0) != 0) {
        const std::int32_t count = pack.GetSubPicCount();
        for (std::int32_t i = 0; i < count && i < 64; ++i) {
            std::int64_t offset = 0;
            (void)pack.GetSubPicName(i);
            (void)pack.ExtractFileInfo(i, offset);
            (void)pack.SaveImage(i, dir.File("out.bmp"));
            (void)pack.GetSoundWavImage(i);
            (void)pack.GetTextStrings(i);
        }
    }
    pack.DeleteTemporaryFile();
    return 0;
}
