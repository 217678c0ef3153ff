/*
 * Mounts a size-limited tmpfs inside a TempDir; when mkdir or mount fails, the object stays
 * unmounted and Ready() tells the test.
 */
#include "testkit/small_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include "platform/binary_file.h"

namespace vantrel::testkit {

SmallDisk::SmallDisk(std::int64_t bytes, bool readOnly) : m_path(m_dir.File("disk")) {
    if (::mkdir(m_path.c_str(), 0755) != 0) return;
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // Must happen here: m_dir is destroyed after this body and then deletes the folder tree.
    if (m_mounted) ::umount(m_path.c_str());
}

void SmallDisk::Fill(const std::string& name) const {
    BinaryFile filler(File(name), BinaryFile::Mode::Create);
    const Bytes block(4096, 0xEE);
    // Stops at the first short or failed write.
    while (filler.Write(block.data(), static_cast<std::int64_t>(block.size())) == static_cast<std::int64_t>(block.size())) {}
}

}  // namespace vantrel::testkit
