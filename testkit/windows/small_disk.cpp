#include "testkit/small_disk.h"

namespace vantrel::testkit {

// A volume of its own would be a virtual disk attached by an administrator (and wine has none):
// the disk is never ready, and the tests that need one skip.
SmallDisk::SmallDisk(std::int64_t, bool) : m_path(m_dir.File("disk")) {}

const char* SmallDisk::WhyNotReady() {
    return "Windows has no small file system to mount for a test: a volume of its own is a virtual disk that "
           "an administrator attaches";
}

SmallDisk::~SmallDisk() = default;

}  // namespace vantrel::testkit
