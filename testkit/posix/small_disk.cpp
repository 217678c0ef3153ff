/*
 * Mounts a tmpfs of limited size inside the object's temporary folder. If mkdir or mount fails,
 * m_mounted stays false.
 */
#include "testkit/small_disk.h"

#include <sys/mount.h>
#include <sys/stat.h>

namespace vantrel::testkit {

SmallDisk::SmallDisk(std::int64_t bytes, bool readOnly) : m_path(m_dir.File("disk")) {
    if (::mkdir(m_path.c_str(), 0755) != 0) return;
    const std::string options = "size=" + std::to_string(bytes);
    m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
}

const char* SmallDisk::WhyNotReady() { return "no right to mount a small file system here"; }

// This body runs before m_dir is destroyed, so the unmount comes first.
SmallDisk::~SmallDisk() {
    if (m_mounted) ::umount(m_path.c_str());
}

}  // namespace vantrel::testkit
