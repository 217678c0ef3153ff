// Runs the afsvantrel program with an argument vector and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace vantrel::testkit {

struct CliResult {
    int exitCode = -1;
    std::string out, err;
};

CliResult RunCli(const std::vector<std::string>& args);
// The same with the program's data (its heap) limited to `dataBytes`, so that running out of
// memory can be shown without using it up (POSIX systems only).
CliResult RunCliWithDataLimit(const std::vector<std::string>& args, long long dataBytes);

}  // namespace vantrel::testkit
