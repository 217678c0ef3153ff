// Running the afsvantrel program with its memory limited: POSIX systems only, where the limit
// is set in the child between fork and exec.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/support/run_cli.h"
#include "testkit/temp_folder.h"

namespace vantrel::testkit {

CliResult RunCliWithDataLimit(const std::vector<std::string>& args, long long dataBytes) {
    TempDir dir;
    // Files rather than pipes: the parent can wait first and read afterwards, with no full pipe to
    // block the child.
    const std::string outPath = dir.File("out"), errPath = dir.File("err");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        // Soft and hard limit are equal, and execv keeps them, so the program starts already
        // limited.
        const rlimit limit{static_cast<rlim_t>(dataBytes), static_cast<rlim_t>(dataBytes)};
        setrlimit(RLIMIT_DATA, &limit);
        std::vector<char*> argv;
        std::string program = AFSVANTREL_CLI;
        argv.push_back(program.data());
        // execv takes non-const pointers, so argv points into this copy, which must stay unchanged
        // until the call.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CliResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(outPath);
    r.err = ReadText(errPath);
    return r;
}

}  // namespace vantrel::testkit
