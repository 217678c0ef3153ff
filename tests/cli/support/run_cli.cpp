/*
 * Captures both output streams of the child and waits for it to end; exit code -1 stands for a
 * failed start as well as a crash.
 */
#include "tests/cli/support/run_cli.h"

#include "platform/child_process.h"

namespace vantrel::testkit {

CliResult RunCli(const std::vector<std::string>& args) {
    ChildProcess child;
    CliResult r;
    if (!child.Start(AFSVANTREL_CLI, args, ChildProcess::kCapture, ChildProcess::kCapture)) return r;
    child.Wait();
    r.exitCode = child.Crashed() ? -1 : child.ExitCode();
    r.out = child.OutputText();
    r.err = child.ErrorText();
    return r;
}

}  // namespace vantrel::testkit
