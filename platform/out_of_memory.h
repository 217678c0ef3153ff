// Running out of memory as a clear failure of a command-line program: the operation stops, the
// program says so on standard error and exits with 1, where the exception would otherwise
// escape main and abort the process (exit 134 and a core dump). Files being written beside
// their targets are discarded as the stack unwinds, so nothing is left half-written.
#pragma once

#include <cstdio>
#include <new>

namespace vantrel {

// What every program says when the system cannot give the memory an operation asks for (a
// damaged or hostile file may claim sizes far beyond its own length): the operation stops and
// the program ends with a failing exit code instead of aborting.
inline constexpr const char* kOutOfMemoryText =
    "Out of memory: the system could not give the memory this needs; the operation was stopped.";

// Runs `body` (the program's work, returning its exit code); `sProgram`, when given, opens the
// message as the program's other messages begin ("adxencd: ...").
template <typename Body>
int ExitOnOutOfMemory(const char* sProgram, Body&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        if (sProgram != nullptr) std::fprintf(stderr, "%s: ", sProgram);
        std::fprintf(stderr, "%s\n", kOutOfMemoryText);
        return 1;
    }
}

}  // namespace vantrel
