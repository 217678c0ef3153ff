// A small file system of its own for tests of full disks and write-protected folders: a tmpfs
// mounted on a fresh folder and unmounted with the object. Mounting needs the right to do so;
// where it is missing, and on Windows, which has no such file system, the disk is not Ready()
// and the test skips.
#pragma once

#include <cstdint>
#include <string>

#include "testkit/afs_builder.h"

namespace vantrel::testkit {

class SmallDisk {
public:
    // A disk of `bytes` (rounded up to whole pages by the system), read-only when asked.
    explicit SmallDisk(std::int64_t bytes, bool readOnly = false);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return m_mounted; }
    // Why a test that needs the disk skips when it is not ready.
    static const char* WhyNotReady();
    // The disk's root, without a trailing "/", and a path on it.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Fills what room is left with a file of that name.
    void Fill(const std::string& name = "filler") const;

private:
    TempDir m_dir;
    std::string m_path;
    bool m_mounted = false;
};

}  // namespace vantrel::testkit
