/*
 * Scratch data goes into a nameless file inside a per-user folder that is made on demand and
 * checked on each use. OpenScratchFile asks GetTempFolder for it, gives up on empty text, and
 * hands the open descriptor to the caller's BinaryFile.
 */
#include "platform/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace vantrel {

bool OpenScratchFile(BinaryFile& file) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) return false;
    // With O_TMPFILE, O_EXCL means the file cannot be given a name later through linkat.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Where unnamed files are not supported: a fresh name, removed at once.
        std::string name = folder + "scratch-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(name.c_str());
    }
    if (fd < 0) {
        SetLastFileError(errno);
        return false;
    }
    file.Adopt(fd);
    return true;
}

std::string GetTempFolder() {
    const char* env = std::getenv("TMPDIR");
    std::string base = (env != nullptr && *env != '\0') ? env : "/tmp";
    const std::string folder = WithSlash(base) + "afsvantrel-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st {};
    // mkdir lets an existing folder through unexamined, so it is judged here; lstat sees a link
    // itself, which then fails S_ISDIR.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder + "/";
}

}  // namespace vantrel
