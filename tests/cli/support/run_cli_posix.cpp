// Running the afsvantrel program in ways only POSIX systems give: with its memory limited (the
// limit is set in the child between fork and exec) and with its error output on a terminal.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/cli/support/run_cli.h"
#include "testkit/temp_folder.h"

namespace vantrel::testkit {

// Both runners fork, redirect the child's descriptors and exec the program; they differ in how the
// parent collects the output. The memory-limited run writes to two files in a temporary folder,
// read only after waitpid so that they are complete. The terminal run returns only error output,
// drained from a pseudo-terminal while the child is still running.
CliResult RunCliWithDataLimit(const std::vector<std::string>& args, long long dataBytes) {
    TempDir dir;
    const std::string outPath = dir.File("out"), errPath = dir.File("err");
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        const rlimit limit{static_cast<rlim_t>(dataBytes), static_cast<rlim_t>(dataBytes)};
        // Soft and hard limit are equal, and both survive execv, so an unprivileged program cannot
        // raise its limit again.
        setrlimit(RLIMIT_DATA, &limit);
        std::vector<char*> argv;
        std::string program = AFSVANTREL_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CliResult r;
    // A child ended by a signal has no exit status; -1 cannot be mistaken for one, since those run
    // from 0 to 255.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(outPath);
    r.err = ReadText(errPath);
    return r;
}

std::string RunCliOnTerminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "(no terminal)";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(slave, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<std::string> all = {AFSVANTREL_CLI};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ::close(slave);
    std::string shown;
    char buffer[4096];
    // Reading comes before waitpid, or a child with much to say could block on a full terminal
    // buffer. The loop ends once no slave end is open, which is why the parent closes its own
    // first.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<std::size_t>(n));
    ::close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return shown;
}

}  // namespace vantrel::testkit
