// The part of starting a program that is the same on every system: the outputs as they are
// read, the waiting and the ending, and the Windows command line (plain text, so that its
// quoting is checked on every system).
#include "platform/child_process.h"

namespace vantrel {

std::string WindowsCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        const std::string& a = arguments[k];
        if (k > 0) line += ' ';
        if (k == 0) {
            // The program's path is read up to the next quote, backslashes and all.
            line += '"' + a + '"';
            continue;
        }
        if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += a;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : a) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote stand for half as many; elsewhere for themselves.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Before the closing quote, so that it is not taken as an escaped one.
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

void ChildProcess::Capture::Append(const char* data, std::size_t size) {
    text.append(data, size);
    // Trimmed only now and then, so that a long output is not moved for every piece.
    if (text.size() > keep && text.size() - keep > keep) text.erase(0, text.size() - keep);
}

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& arguments, Output output,
                         Output errors) {
    if (m_started) {
        m_failure = "a program is already started";
        return false;
    }
    m_output.keep = output.keep;
    m_errors.keep = errors.keep;
    m_started = StartSystem(path, arguments, output, errors);
    return m_started;
}

bool ChildProcess::Running() {
    if (!m_started || m_ended) return false;
    if (!m_reaped && !Reap(false)) return true;
    if (m_output.open || m_errors.open) return true;
    Finish();
    return false;
}

int ChildProcess::Wait() {
    if (!m_started || m_ended) return m_exitCode;
    if (!m_reaped) Reap(true);
    Finish();
    return m_exitCode;
}

void ChildProcess::Cancel() {
    if (!m_started || m_ended) return;
    if (!m_reaped) {
        Kill();
        m_killed = true;
    }
    Wait();
}

ChildProcess::~ChildProcess() {
    Cancel();
    ReleaseSystem();
}

void ChildProcess::Finish() {
    for (Capture* capture : {&m_output, &m_errors}) {
        if (capture->reader.joinable()) capture->reader.join();
        if (capture->text.size() > capture->keep) capture->text.erase(0, capture->text.size() - capture->keep);
    }
    if (m_killed) m_crashed = true;
    m_ended = true;
}


}  // namespace vantrel
