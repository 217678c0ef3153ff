/*
 * Writes 4096-byte blocks until one comes back short; call it only when Ready(), or the underlying
 * file system fills instead.
 */
#include "testkit/small_disk.h"

#include "platform/binary_file.h"

namespace vantrel::testkit {

void SmallDisk::Fill(const std::string& name) const {
    BinaryFile filler(File(name), BinaryFile::Mode::Create);
    const Bytes block(4096, 0xEE);
    while (filler.Write(block.data(), static_cast<std::int64_t>(block.size())) == static_cast<std::int64_t>(block.size())) {}
}

}  // namespace vantrel::testkit
