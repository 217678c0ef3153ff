// The command-line companion: one file per command, each registering itself here.
//
// A command gets its arguments (after the command name) and returns the exit code. Results go
// to standard output in the stable formats scripts rely on; failures to standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

using Args = std::vector<std::string>;

struct Command {
    std::string name;
    std::string usage;  // "list ARCHIVE"
    std::function<int(const Args&)> run;
};

std::vector<Command>& Registry();

struct Register {
    Register(std::string name, std::string usage, std::function<int(const Args&)> run) {
        Registry().push_back({std::move(name), std::move(usage), std::move(run)});
    }
};

// Prints "usage: afsvantrel <usage>" to standard error and returns 2.
int UsageError(const std::string& usage);
// Exit code 1 with the message on standard error.
int Failed(const std::string& sMessage);
// Exit code 2 with the message on standard error: arguments that cannot be applied.
int BadArgument(const std::string& sMessage);
// True when `output` is one of `inputs` on disk (the same file, also through a symbolic or hard
// link: same device and inode); then says so on standard error ("Will not write over INPUT
// itself."). A command that writes asks this before it writes anything.
bool WritesOverAnInput(const std::string& output, const std::vector<std::string>& inputs);

// "KEY=VALUE" split at the first "=", false when there is none or the key is empty.
bool SplitAssignment(const std::string& sArg, std::string& sKey, std::string& sValue);
// Walks the KEY=VALUE arguments from args[first] on, in order, handing each one's key, value
// and whole text to `apply`; the first result other than 0 ends the walk and is returned. An
// argument that is no assignment ends it with exit code 2 and "Not <keyWord>=VALUE: <arg>".
using Assignment = std::function<int(const std::string& key, const std::string& value, const std::string& arg)>;
int ForEachAssignment(const Args& args, std::size_t first, const std::string& keyWord, const Assignment& apply);

// Takes the flag "--name" out of `args`; true when it was there.
bool TakeFlag(Args& args, const std::string& flag);
// Takes "--name VALUE" out of `args`; false when absent. Sets `bad` when the value is missing.
bool TakeOption(Args& args, const std::string& name, std::string& value, bool& bad);
// Parses a whole decimal (or 0x hexadecimal) number; false when it is not one.
bool ParseNumber(const std::string& text, long long& value);
// Takes "--offset N" out of `args` into `offset` (left as it is when the option is absent);
// false when the value is missing, not a number or negative.
bool TakeOffset(Args& args, long long& offset);

// What command `name` does, a few lines for "afsvantrel COMMAND --help"; empty when unknown.
std::string CommandSummary(const std::string& name);
// What command `name` does in one line, for the list of commands; empty when unknown.
std::string CommandBrief(const std::string& name);

// The text with tabs, line breaks and every other control character turned into spaces, so that
// it stays one field of one line and nothing in it reaches the terminal as a command.
std::string OneLine(std::string text);
// The same, appended to `out`.
void AppendOneLine(std::string& out, std::string_view text);

}  // namespace vantrel::cli
