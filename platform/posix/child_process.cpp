// Starting a program on POSIX systems: posix_spawn with the program's path (no search, no
// shell), its input from /dev/null and each output into a pipe or /dev/null. The pipes are
// closed on exec, so no other program started meanwhile keeps one open.
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"

extern char** environ;

namespace vantrel {

// Accepts a bare name only, so the result cannot leave the program's folder, and demands an
// absolute folder, so it does not depend on the working folder. Empty unless the path leads to a
// regular file this user may execute.
std::string CompanionPath(const std::string& name) {
    const std::string folder = GetAppFolder();
    if (folder.empty() || folder.front() != '/' || name.empty() || name.find('/') != std::string::npos) return {};
    const std::string path = folder + name;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0) return {};
    return path;
}

bool ChildProcess::StartSystem(const std::string& path, const std::vector<std::string>& arguments, Output output,
                               Output errors) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // −1 marks an end that was never opened; the clean-up and the reader loop below rely on it.
    int pipes[2][2] = {{-1, -1}, {-1, -1}};
    const Output wanted[2] = {output, errors};
    int error = 0;
    for (int k = 0; k < 2 && error == 0; ++k) {
        if (!wanted[k].capture) {
            ::posix_spawn_file_actions_addopen(&actions, k + 1, "/dev/null", O_WRONLY, 0);
        } else if (::pipe2(pipes[k], O_CLOEXEC) != 0) {
            error = errno;
        } else {
            ::posix_spawn_file_actions_adddup2(&actions, pipes[k][1], k + 1);
        }
    }
    // `argv` only points into these strings, so `texts` must be complete before the pointers are
    // taken and must live until the spawn returns. The path itself is argument 0.
    std::vector<std::string> texts{path};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (error == 0) error = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    // The parent's copies of the write ends must go: while one stays open, the reader never sees
    // the end of the output and its thread never finishes.
    for (auto& pipe : pipes)
        if (pipe[1] >= 0) ::close(pipe[1]);
    // Reached by a failed pipe as well as a failed spawn; no reader thread has started yet, so the
    // read ends are closed here.
    if (error != 0) {
        for (auto& pipe : pipes)
            if (pipe[0] >= 0) ::close(pipe[0]);
        m_failure = std::strerror(error);
        return false;
    }
    m_process = pid;
    Capture* captures[2] = {&m_output, &m_errors};
    for (int k = 0; k < 2; ++k) {
        if (pipes[k][0] < 0) continue;
        Capture& capture = *captures[k];
        capture.open = true;
        // One thread for each pipe, so a child that fills one output cannot block while the other
        // is being read. The capture is held by reference and must outlive the thread; the
        // descriptor is copied, and the thread closes it.
        capture.reader = std::thread([&capture, fd = pipes[k][0]] {
            char buffer[16384];
            for (;;) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                capture.Append(buffer, static_cast<std::size_t>(got));
            }
            ::close(fd);
            capture.open = false;
        });
    }
    return true;
}

// Collects the exit status. Without `wait` it returns false at once while the child still runs;
// with it, it blocks until the child ends.
bool ChildProcess::Reap(bool wait) {
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(static_cast<pid_t>(m_process), &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) return false;
    m_reaped = true;
    if (done < 0) {
        // Someone else took its status: all that is known is that it has gone.
        m_crashed = true;
        return true;
    }
    // A program that exits with 3 gives 3 and no crash; one ended by a signal, as by Kill, gives
    // −1 and counts as crashed.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_crashed = WIFSIGNALED(status);
    return true;
}

// Sends the signal without waiting; the ended child keeps its process entry until Reap collects
// it.
void ChildProcess::Kill() { ::kill(static_cast<pid_t>(m_process), SIGKILL); }

// A process id needs no closing, and each reader thread closes its own pipe.
void ChildProcess::ReleaseSystem() {}

}  // namespace vantrel
