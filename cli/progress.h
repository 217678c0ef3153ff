// Progress of long work on standard error, only when it is a terminal: the percentage and the
// bytes per second on one line rewritten in place, ended when the work ends. Scripts, whose
// standard error is a file or a pipe, see nothing of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace vantrel::cli {

class TerminalProgress {
public:
    explicit TerminalProgress(std::string what);
    ~TerminalProgress();  // ends the line when one was shown
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // For the core's progress callbacks: never cancels.
    std::function<bool(std::int64_t done, std::int64_t total)> Callback();
    void Report(std::int64_t done, std::int64_t total);
    // Clears the line, so that a message can follow on a line of its own; the next report
    // draws it again.
    void Clear();

private:
    std::string m_what;
    bool m_terminal = false;
    bool m_shown = false;
    std::chrono::steady_clock::time_point m_start, m_last;
};

// "regenerate  42%  12.5 MB/s" (the rate left out before anything can be measured).
std::string ProgressLine(const std::string& what, std::int64_t done, std::int64_t total, double seconds);

}  // namespace vantrel::cli
