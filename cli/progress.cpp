/*
 * Builds a progress line from a label, a percentage and a rate, and redraws it in place on
 * standard error, with one shown flag deciding whether there is a line to throttle, clear or end.
 */
#include "cli/progress.h"

#include <cstdio>

#include "platform/console.h"

namespace vantrel::cli {

namespace {
// Often enough to look alive, rarely enough to cost nothing next to the copying.
constexpr auto kInterval = std::chrono::milliseconds(100);
}

std::string ProgressLine(const std::string& what, std::int64_t done, std::int64_t total, double seconds) {
    // The division truncates, so 999 of 1000 gives 99 and 100 appears only once done reaches
    // total. A total of zero or less counts as finished.
    const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
    char line[128];
    if (seconds > 0.0) {
        const double rate = static_cast<double>(done) / seconds;
        const char* unit = rate >= 1e9 ? "GB/s" : rate >= 1e6 ? "MB/s" : "kB/s";
        const double scaled = rate >= 1e9 ? rate / 1e9 : rate >= 1e6 ? rate / 1e6 : rate / 1e3;
        std::snprintf(line, sizeof line, "%s %3d%%  %.1f %s", what.c_str(), percent, scaled, unit);
    } else {
        std::snprintf(line, sizeof line, "%s %3d%%", what.c_str(), percent);
    }
    return line;
}

TerminalProgress::TerminalProgress(std::string what)
    : m_what(std::move(what)), m_terminal(StandardErrorIsTerminal()), m_start(std::chrono::steady_clock::now()) {}

TerminalProgress::~TerminalProgress() {
    if (m_shown) std::fputs("\n", stderr);
}

std::function<bool(std::int64_t, std::int64_t)> TerminalProgress::Callback() {
    // The returned function keeps a pointer to this object, so it must not be called after the
    // object is destroyed.
    return [this](std::int64_t done, std::int64_t total) {
        Report(done, total);
        return true;
    };
}

void TerminalProgress::Clear() {
    if (!m_shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

void TerminalProgress::Report(std::int64_t done, std::int64_t total) {
    if (!m_terminal) return;
    const auto now = std::chrono::steady_clock::now();
    // The first report, the one that reaches the total and the first after Clear skip the
    // interval, so the final figure is drawn.
    if (m_shown && done < total && now - m_last < kInterval) return;
    m_last = now;
    m_shown = true;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // "\r" returns to the line's start and "\033[K" clears what a longer line left.
    std::fprintf(stderr, "\r%s\033[K", ProgressLine(m_what, done, total, seconds).c_str());
    std::fflush(stderr);
}

}  // namespace vantrel::cli
