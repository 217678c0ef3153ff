// The result of every core operation that can fail: success, or failure with the reason as a
// phrase or sentence ("cannot open the WAV file"). A failure picks up context as it travels up
// through AddPrefix ("DATA_E.AFS: " before the archive's own reason), so the layer that knows
// the file or the step says so without the lower layer knowing who called it.
//
// The windows keep showing their fixed texts; the reason is what the command line prints and
// what a window adds below a fixed text where it shows more. Operations with a result of their
// own (a count, a kind of failure callers act on) carry it beside the Outcome, either as a
// struct deriving from it or as the value returned with an Outcome handed back.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

class Outcome {
public:
    Outcome() = default;  // success

    static Outcome Success() { return {}; }
    static Outcome Failure(std::string sWhy) { return Outcome(false, std::move(sWhy)); }

    bool Ok() const { return m_bOk; }
    explicit operator bool() const { return m_bOk; }
    // Why it failed; empty on success.
    const std::string& Reason() const { return m_sReason; }

    // Puts `sContext` before the reason of a failure as it is ("OVER.AFS: " + "the file is
    // empty"); a success stays as it is.
    Outcome& AddPrefix(std::string_view sContext) & {
        if (!m_bOk) m_sReason.insert(0, sContext);
        return *this;
    }
    // On a temporary (a failure passed straight up) the result is a value, never a reference to
    // the temporary.
    Outcome AddPrefix(std::string_view sContext) && { return std::move(AddPrefix(sContext)); }

private:
    Outcome(bool bOk, std::string sWhy) : m_bOk(bOk), m_sReason(std::move(sWhy)) {}

    bool m_bOk = true;
    std::string m_sReason;  // empty on success
};

}  // namespace vantrel
