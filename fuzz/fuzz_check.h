// The fuzz targets' check of a rule the code under test must keep: a broken rule stops the run
// (libFuzzer then keeps the input) and names the target's line that saw it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace vantrel::fuzz {

inline void CheckAt(bool condition, const char* file, int line) {
    if (condition) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    std::abort();
}

}  // namespace vantrel::fuzz

#define Check(condition) ::vantrel::fuzz::CheckAt((condition), __FILE__, __LINE__)
