// Starting programs: the argument list reaches the program as given, whatever it holds; the exit
// code and the outputs come back; a program can be cancelled; and only the running program's own
// folder is searched.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/environment.h"
#include "testkit/temp_folder.h"

using namespace vantrel;
using testkit::TempDir;

namespace {

const char* const kProbe = "vantrel_child_probe";

// The arguments the probe printed in its "echo" mode.
std::vector<std::string> EchoedArguments(const std::string& out) {
    std::vector<std::string> args;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t colon = out.find(':', at);
        if (colon == std::string::npos) break;
        const std::size_t length = std::stoul(out.substr(at, colon - at));
        args.push_back(out.substr(colon + 1, length));
        at = colon + 1 + length;
    }
    return args;
}

std::vector<std::string> RoundTrip(const std::vector<std::string>& args) {
    ChildProcess child;
    std::vector<std::string> all{"echo"};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_TRUE(child.Start(CompanionPath(kProbe), all, ChildProcess::kCapture)) << child.Failure();
    EXPECT_EQ(child.Wait(), 0);
    return EchoedArguments(child.OutputText());
}

}  // namespace

TEST(ChildProcess, HostileArgumentsArriveAsGiven) {
    ASSERT_FALSE(CompanionPath(kProbe).empty());
    const std::vector<std::string> hostile = {
        "",                      // empty
        " ",                     // only a space
        "two words",             // a space
        "tab\there",             // a tab
        "line\nbreak",           // a line break
        "\"",                    // a lone quote
        "\"quoted\"",            // quotes around
        "a\"b\"c",               // quotes inside
        "\\",                    // a lone backslash
        "trailing\\",            // a backslash before the closing quote
        "trailing\\\\",          // two of them
        "space \\",              // quoted, ending in a backslash
        "a\\\"b",                // a backslash before a quote
        "a\\\\\"b c",            // two backslashes before a quote
        "\\\\server\\share\\",   // a network path
        "C:\\Program Files\\x",  // backslashes not before a quote
        "ções ☃ 日本語 😀",      // outside ASCII, and outside the basic plane
        "%PATH% $HOME `id` $(id)",
        "&|<>^;()!*?'",          // what a shell would take
        "-lpa",
        "",                      // empty at the end
    };
    EXPECT_EQ(RoundTrip(hostile), hostile);
    // Each alone too: an argument's place (last, only) must not change it.
    for (const std::string& arg : hostile) EXPECT_EQ(RoundTrip({arg}), std::vector<std::string>{arg}) << arg;
    EXPECT_TRUE(RoundTrip({}).empty());
}

TEST(ChildProcess, WindowsCommandLineFollowsTheSystemsSplittingRules) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const Case cases[] = {
        {{"C:\\p q\\x.exe"}, "\"C:\\p q\\x.exe\""},
        {{"x", "plain", "-ch0"}, "\"x\" plain -ch0"},
        {{"x", ""}, "\"x\" \"\""},
        {{"x", "a b"}, "\"x\" \"a b\""},
        {{"x", "a\\b"}, "\"x\" a\\b"},                    // no quoting: backslashes as they are
        {{"x", "a\"b"}, "\"x\" \"a\\\"b\""},
        {{"x", "a\\\"b"}, "\"x\" \"a\\\\\\\"b\""},        // 1 backslash before a quote: 3, then \"
        {{"x", "a b\\"}, "\"x\" \"a b\\\\\""},            // doubled before the closing quote
        {{"x", "a\\\\ b"}, "\"x\" \"a\\\\ b\""},          // not before a quote: as they are
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsCommandLine(c.args), c.line) << c.line;
}

TEST(ChildProcess, ExitCodeAndOutputs) {
    {
        ChildProcess child;
        ASSERT_TRUE(child.Start(CompanionPath(kProbe), {"fail", "3", "probe: no good\n"}));
        EXPECT_EQ(child.Wait(), 3);
        EXPECT_FALSE(child.Crashed());
        EXPECT_EQ(child.ErrorText(), "probe: no good\n");
        EXPECT_EQ(child.OutputText(), "");  // discarded unless asked for
        EXPECT_FALSE(child.Running());
    }
    // Both outputs at once, each far beyond what a pipe holds: read side by side, so the
    // program never stalls; an output kept short keeps its end.
    ChildProcess child;
    ASSERT_TRUE(child.Start(CompanionPath(kProbe), {"flood", "3000000"}, ChildProcess::kCapture, {true, 100}));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(child.OutputText(), std::string(3000000, 'x'));
    EXPECT_EQ(child.ErrorText(), std::string(100, 'x'));
}

TEST(ChildProcess, PolledAndCancelled) {
    ChildProcess child;
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_TRUE(child.Start(CompanionPath(kProbe), {"sleep"}));
    EXPECT_TRUE(child.Running());
    EXPECT_TRUE(child.Running());
    child.Cancel();
    EXPECT_FALSE(child.Running());
    EXPECT_TRUE(child.Crashed());
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    // Ending one that has ended changes nothing.
    child.Cancel();
    EXPECT_TRUE(child.Crashed());
}

TEST(ChildProcess, OnlyTheProgramsOwnFolderIsSearched) {
    const std::string own = CompanionPath(kProbe);
    ASSERT_FALSE(own.empty());
    // A runnable copy under another name, with the system's ending for programs.
    const std::string ending = own.substr(own.rfind(kProbe) + std::string(kProbe).size());
    TempDir dir;
    const std::string planted = dir.File("vantrel_planted" + ending);
    std::filesystem::copy_file(own, planted);
    {
        ChildProcess child;
        ASSERT_TRUE(child.Start(planted, {"fail", "0", ""})) << child.Failure();
        EXPECT_EQ(child.Wait(), 0);
    }
    // Neither where the user stands nor on the search path is it looked for.
    const std::filesystem::path oldCurrent = std::filesystem::current_path();
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    std::filesystem::current_path(dir.Path());
    SetEnvironmentValue("PATH", dir.Path());
    EXPECT_EQ(CompanionPath("vantrel_planted"), "");
    std::filesystem::current_path(oldCurrent);
    SetEnvironmentValue("PATH", savedPath, oldPath == nullptr);
    for (const char* name : {"", ".", "..", "no-such-companion", "../bin/vantrel_child_probe", "/bin/sh"})
        EXPECT_EQ(CompanionPath(name), "") << name;

    ChildProcess missing;
    EXPECT_FALSE(missing.Start(dir.File("no-such-program"), {}));
    EXPECT_FALSE(missing.Failure().empty());
    EXPECT_FALSE(missing.Running());
}
