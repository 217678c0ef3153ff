// What the jobs that unpack a nest of archives into folders and pack folders back share: their
// outcome, how they report progress, and the small helpers both sides use.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/afs_file.h"
#include "platform/outcome.h"
#include "platform/paths.h"

namespace vantrel {

// Success, or the reason the job failed, with what the job did beside it.
struct NestJobOutcome : Outcome {
    NestJobOutcome(Outcome outcome = {}) : Outcome(std::move(outcome)) {}
    std::vector<std::string> warnings;  // things the user should know of a completed job
    std::int64_t files = 0;             // files written (unpack) or read (pack), folders aside
    bool unreadable = false;            // an unpack failed on a sub-file that cannot be read whole
};

// Called with the bytes written so far and all that will be written; false cancels.
using NestProgress = std::function<bool(std::int64_t done, std::int64_t total)>;

namespace nest_job {

inline constexpr auto kNameBytes = static_cast<std::size_t>(kAfsNameLength);

inline std::string Join(const std::string& folder, const std::string& name) { return WithSlash(folder) + name; }

// The system's reason for the call that has just failed, as ": reason".
inline std::string Reason() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

// Counts the bytes of a job and tells the caller, who may cancel.
class Progress {
public:
    explicit Progress(const NestProgress& report) : m_report(report) {}
    std::int64_t total = 0;
    bool cancelled = false;
    bool Advance(std::int64_t bytes) {
        m_done += bytes;
        if (m_report && !m_report(m_done, total)) cancelled = true;
        return !cancelled;
    }
    void Finish() {
        if (m_report) m_report(total, total);
    }

private:
    const NestProgress& m_report;
    std::int64_t m_done = 0;
};

inline NestJobOutcome Failed(std::string why) { return Outcome::Failure(std::move(why)); }

}  // namespace nest_job

}  // namespace vantrel
