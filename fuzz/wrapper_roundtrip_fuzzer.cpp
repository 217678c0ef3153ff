// Write-then-read round trip of the compressed wrapper: any content, packed with any tag, in
// memory and through files, inflates back to exactly the content, under a header that names the
// tag and both lengths. The input's first four bytes are the tag, the rest the content. Any
// difference aborts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "media/compressed_wrapper.h"
#include "testkit/temp_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    if (size < 4) return 0;
    const std::uint32_t tag = vantrel::ReadUInt32LE(vantrel::ByteView(data, 4), 0);
    const vantrel::Bytes content(data + 4, data + size);
    const auto length = static_cast<std::int32_t>(content.size());

    vantrel::Bytes wrapped;
    const std::int32_t packed = vantrel::DeflateBufferToWrapper(content, tag, wrapped);
    Check(packed > 0 && static_cast<std::int64_t>(wrapped.size()) == vantrel::wrapper::kHeaderSize + packed);
    Check(vantrel::ReadUInt32LE(wrapped, vantrel::wrapper::kTag) == tag);
    Check(vantrel::ReadInt32LE(wrapped, vantrel::wrapper::kCompressedLength) == packed);
    Check(vantrel::ReadInt32LE(wrapped, vantrel::wrapper::kDecompressedLength) == length);

    // An empty content has no length to inflate to: its wrapper is refused as damaged.
    vantrel::Bytes back;
    const std::int32_t inflated = vantrel::InflateWrapperBuffer(wrapped, back);
    if (content.empty()) {
        Check(inflated == vantrel::wrapper::kZDataError);
        return 0;
    }
    Check(inflated == length && back == content);

    // The file forms write the same wrapper and read it back the same way.
    const std::string plain = dir.File("content.bin"), packedFile = dir.File("content.wrp"), unpacked = dir.File("back.bin");
    Check(vantrel::testkit::WriteFile(plain, content));
    Check(vantrel::DeflateToWrapper(plain, packedFile, tag) == packed);
    Check(vantrel::testkit::ReadFile(packedFile) == wrapped);
    Check(vantrel::InflateWrapperToFile(packedFile, unpacked) == length);
    Check(vantrel::testkit::ReadFile(unpacked) == content);
    return 0;
}
