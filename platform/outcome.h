// The result of a core operation that can say why it failed: a success flag and, on failure,
// the reason as a short phrase ("cannot open the WAV file") that a window or a command shows
// beside the file's name. Operations whose result is a count or a length keep that result and
// hand the reason on separately.
#pragma once

#include <string>
#include <utility>

namespace vantrel {

struct Outcome {
    bool bOk = true;
    std::string sReason;  // empty on success

    explicit operator bool() const { return bOk; }

    static Outcome Success() { return {}; }
    static Outcome Failure(std::string sWhy) { return {false, std::move(sWhy)}; }
};

}  // namespace vantrel
