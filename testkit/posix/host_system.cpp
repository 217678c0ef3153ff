/*
 * Finds and runs the machine's programs and wraps the POSIX calls for links, FIFOs and
 * descriptors. RunHostProgram looks its first argument up with HostProgram and hands the rest to a
 * child process, which it waits for.
 */
#include "testkit/host_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/child_process.h"

namespace vantrel::testkit {

std::string HostProgram(const std::string& name) {
    const char* search = std::getenv("PATH");
    std::istringstream folders(search ? search : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH element traditionally means the current folder; it is passed over here.
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string HostPath(const std::string& path) { return path; }

bool RunHostProgram(std::vector<std::string> args, std::string* output) {
    const std::string program = HostProgram(args.at(0));
    if (program.empty()) return false;
    // Start takes the program separately, so only its arguments may remain.
    args.erase(args.begin());
    ChildProcess child;
    if (!child.Start(program, args, output ? ChildProcess::kCapture : ChildProcess::kDiscard, {true, 4096})) return false;
    if (child.Wait() != 0 || child.Crashed()) {
        std::fprintf(stderr, "%s failed: %s\n", program.c_str(), child.ErrorText().c_str());
        return false;
    }
    // Assigned only after success, so a failed run leaves the caller's string as it was.
    if (output) *output = child.OutputText();
    return true;
}

bool MakeSymlink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// lstat does not follow the link, so one whose target is gone still counts.
bool IsSymlink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int OpenToAppend(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); }

void CloseDescriptor(int fd) { ::close(fd); }

}  // namespace vantrel::testkit
