#include "media/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "workbench/platform/binary_file.h"

namespace vantrel {
namespace {

// Opens a new file beside `target` that no other file has the name of, created with the
// usual permissions (those of `target` when it exists).
bool CreateBeside(const std::string& target, std::string& tempPath, BinaryFile& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR) continue;
            return false;
        }
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
        ::close(fd);
        if (file.Open(tempPath, BinaryFile::Mode::Write)) return true;
        DeleteFileAt(tempPath);
        return false;
    }
    return false;
}

}  // namespace

bool ReplaceFileWith(const std::string& sTarget, ByteView data) {
    std::string tempPath;
    BinaryFile out;
    if (!CreateBeside(sTarget, tempPath, out)) return false;
    const auto size = static_cast<std::int64_t>(data.size());
    const bool written = out.Write(data.data(), size) == size && out.Flush();
    out.Close();
    if (!written || !RenameFile(tempPath, sTarget)) {
        DeleteFileAt(tempPath);
        return false;
    }
    return true;
}

}  // namespace vantrel
