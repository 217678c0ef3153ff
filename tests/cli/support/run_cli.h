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

#ifndef _WIN32
// POSIX systems only (tests/cli/support/run_cli_posix.cpp):
// the program with its data (its heap) limited to `dataBytes`, so that running out of memory
// can be shown without using it up;
CliResult RunCliWithDataLimit(const std::vector<std::string>& args, long long dataBytes);
// the program with its error output on a terminal, and what the terminal showed.
std::string RunCliOnTerminal(const std::vector<std::string>& args);
#endif

}  // namespace vantrel::testkit
