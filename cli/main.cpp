/*
 * Runs the program: main finds the command named by the first argument in a shared registry and
 * hands it the remaining arguments, its result becoming the exit code. main adds no commands
 * itself, so the registry must be filled before it starts. The other functions are common tools
 * for printing errors with their exit codes, taking flags and options out of the argument list,
 * and reading numbers. The taking functions shrink the list they are given, so counts and
 * positions read before them no longer hold afterwards.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/command.h"
#include "platform/binary_file.h"
#include "platform/out_of_memory.h"
#include "platform/program_arguments.h"
#include "version.h"

namespace vantrel::cli {

// The local static exists from the first call on, so code that runs before main can add commands
// whatever order the files are initialised in.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

int UsageError(const std::string& usage) {
    std::cerr << "usage: afsvantrel " << usage << "\n";
    return 2;
}

int Failed(const std::string& sMessage) {
    std::cerr << sMessage << '\n';
    return 1;
}

int BadArgument(const std::string& sMessage) {
    std::cerr << sMessage << '\n';
    return 2;
}

bool WritesOverAnInput(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        if (!IsSameFile(output, input)) continue;
        std::cerr << "Will not write over " << input << " itself.\n";
        return true;
    }
    return false;
}

// The first '=' splits, so "name=a=b" gives the value "a=b"; an empty value passes, an empty key
// does not.
bool SplitAssignment(const std::string& sArg, std::string& sKey, std::string& sValue) {
    const auto eq = sArg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    sKey = sArg.substr(0, eq);
    sValue = sArg.substr(eq + 1);
    return true;
}

// The first non-zero code stops the loop, with the earlier assignments already applied.
int ForEachAssignment(const Args& args, std::size_t first, const std::string& keyWord, const Assignment& apply) {
    for (std::size_t i = first; i < args.size(); ++i) {
        std::string key, value;
        if (!SplitAssignment(args[i], key, value)) return BadArgument("Not " + keyWord + "=VALUE: " + args[i]);
        if (const int code = apply(key, value, args[i]); code != 0) return code;
    }
    return 0;
}

bool TakeFlag(Args& args, const std::string& flag) {
    const auto it = std::find(args.begin(), args.end(), flag);
    if (it == args.end()) return false;
    args.erase(it);
    return true;
}

bool TakeOption(Args& args, const std::string& name, std::string& value, bool& bad) {
    const auto it = std::find(args.begin(), args.end(), name);
    if (it == args.end()) return false;
    // A name at the end has no value. The result is false as for an absent option, so only bad
    // tells the two apart; it is never cleared here and must start false in the caller.
    if (it + 1 == args.end()) {
        bad = true;
        args.erase(it);
        return false;
    }
    value = *(it + 1);
    args.erase(it, it + 2);
    return true;
}

bool ParseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    // Base 16 only after "0x": a number written with leading zeros ("0100") stays decimal.
    std::size_t at = std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size());
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const bool hex = at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // Trailing text and overflow fail, as do "12 " and "0x"; value may have been overwritten even
    // then.
    return errno == 0 && end != nullptr && *end == '\0';
}

// Without --offset the caller's value stays and the result is true.
bool TakeOffset(Args& args, long long& offset) {
    std::string text;
    bool bad = false;
    if (TakeOption(args, "--offset", text, bad) && (!ParseNumber(text, offset) || offset < 0)) return false;
    return !bad;
}

void AppendOneLine(std::string& out, std::string_view text) {
    std::size_t clean = 0;  // the start of the run of bytes kept as they are
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        // The C1 controls come as two bytes, C2 80 to C2 9F; some terminals obey them too.
        const bool c1 = c == 0xC2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[k + 1]) <= 0x9F;
        if (!c1 && c >= 0x20 && c != 0x7F) continue;
        // Writes the run before the control, then one space for it. For "a\tb" the tab at 1 sends
        // out "a" and a space, and the next run starts at 2 with "b".
        out.append(text, clean, k - clean);
        out += ' ';
        // Skips the second byte of a C1 control, so the pair becomes one space.
        if (c1) ++k;
        clean = k + 1;
    }
    out.append(text, clean, text.size() - clean);
}

std::string OneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    AppendOneLine(out, text);
    return out;
}

}  // namespace vantrel::cli

int main(int argc, char** argv) {
    vantrel::ProgramArguments utf8(argc, argv);
    argv = utf8.Argv();
    using namespace vantrel::cli;
    auto& commands = Registry();
    std::sort(commands.begin(), commands.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    const std::string name = argc >= 2 ? argv[1] : "";
    const auto isHelp = [](const std::string& a) { return a == "--help" || a == "-h"; };
    if (name == "--version") {
        std::cout << "afsvantrel " << vantrel::version::kMajor << '.' << vantrel::version::kMinor << '.'
                  << vantrel::version::kRevision << '\n';
        return 0;
    }
    for (const auto& c : commands) {
        if (c.name != name) continue;
        // Help is caught only as the sole argument after the command; in other places the command
        // receives it like any argument.
        if (argc == 3 && isHelp(argv[2])) {
            std::cout << "usage: afsvantrel " << c.usage << "\n\n" << CommandSummary(c.name) << '\n';
            return 0;
        }
        return vantrel::ExitOnOutOfMemory(nullptr, [&] { return c.run(Args(argv + 2, argv + argc)); });
    }
    // The list of commands: asked for, on standard output; after a wrong command, on standard error.
    std::ostream& out = isHelp(name) ? std::cout : std::cerr;
    out << "usage: afsvantrel COMMAND [ARGUMENTS]\n       afsvantrel COMMAND --help\n       afsvantrel --version\ncommands:\n";
    // Each command's line, then what it does on a line of its own below it.
    for (const auto& c : commands) out << "  afsvantrel " << c.usage << "\n      " << CommandBrief(c.name) << ".\n";
    out << "An ARCHIVE, FILE or INPUT may be IMAGE:PATH, a file inside a disc image (GAME.ISO:/DATA_E.AFS);\n"
           "a FOLDER may be the game's disc image.\n";
    // A mistyped command is named last, where the eye lands after the long list.
    if (!isHelp(name) && !name.empty()) out << "There is no command \"" << OneLine(name) << "\".\n";
    // Without a command the list goes to standard error and the exit code is 2, as for a wrong
    // one.
    return isHelp(name) ? 0 : 2;
}
