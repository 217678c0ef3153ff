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

}  // namespace vantrel::testkit
