// Starting another program: a companion of ours (the encoders beside the converter) or, in
// tests, one of ours under test. A companion is looked for only in the running program's own
// folder, never on the search path or in the current folder, where anyone may have left a
// program of that name. A program is started with an argument list, never through a shell, so a path with spaces,
// quotes or any other character stays one argument; on Windows the list is joined into the one
// command line the system takes, quoted so that the started program splits it back into the
// same arguments. Its input is empty; its output and its error output are discarded or kept.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

// The path of the program `name` (without the system's ".exe") in the running program's own
// folder; empty when no runnable file of that name is there.
std::string CompanionPath(const std::string& name);

// The command line a Windows program splits into `arguments` (the first being the program's
// path) by the system's rules: a program path in quotes, then each argument as it is when it
// holds no space, tab, line break or quote and is not empty, else in quotes, with every quote
// and every run of backslashes before a quote or the closing quote escaped by backslashes.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

// What becomes of one of a started program's outputs: thrown away, or kept (its last `keep`
// bytes, so that a chatty program cannot fill the memory).
struct ChildOutput {
    bool capture = false;
    std::size_t keep = SIZE_MAX;
};

class ChildProcess {
public:
    using Output = ChildOutput;
    static constexpr Output kDiscard{};
    static constexpr Output kCapture{true};

    ChildProcess() = default;
    // A program still running is ended (Cancel) and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program at `path` with `arguments` (the program's own name not among them).
    // False when it cannot be started; Failure() then says why.
    bool Start(const std::string& path, const std::vector<std::string>& arguments, Output output = kDiscard,
               Output errors = kCapture);

    // True while the program runs (or its outputs are still open); never waits.
    bool Running();
    // Waits until the program has ended and its outputs are read; returns ExitCode().
    int Wait();
    // Ends the program at once (it then counts as crashed) and waits for it.
    void Cancel();

    // Once ended: its exit code, and whether it ended by a crash or was ended from outside
    // rather than by exiting.
    int ExitCode() const { return m_exitCode; }
    bool Crashed() const { return m_crashed; }
    const std::string& OutputText() const { return m_output.text; }
    const std::string& ErrorText() const { return m_errors.text; }
    // Why Start failed.
    const std::string& Failure() const { return m_failure; }

private:
    // One output of the program, read by a thread of its own while it runs.
    struct Capture {
        std::string text;
        std::size_t keep = SIZE_MAX;
        std::thread reader;
        std::atomic<bool> open{false};
        void Append(const char* data, std::size_t size);
    };
    bool StartSystem(const std::string& path, const std::vector<std::string>& arguments, Output output,
                     Output errors);
    // Whether the process has ended (waiting for it when `wait`); sets the exit code.
    bool Reap(bool wait);
    void Kill();
    // Lets go of what the system holds for the process once it has ended.
    void ReleaseSystem();
    // Once the process has ended: waits for its outputs to close.
    void Finish();

    // The process: its id on POSIX systems, its handle on Windows.
    std::intptr_t m_process = 0;
    Capture m_output, m_errors;
    bool m_started = false;
    bool m_reaped = false;  // the process has ended
    bool m_ended = false;   // and its outputs are read
    bool m_killed = false;
    int m_exitCode = -1;
    bool m_crashed = false;
    std::string m_failure;
};

}  // namespace vantrel
