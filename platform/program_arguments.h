// The program's arguments in UTF-8, as every path and text inside is: on POSIX systems they
// arrive so; on Windows they are taken from the UTF-16 command line, since the narrow ones the
// C runtime passes to main are in the ANSI code page and lose every character it lacks. There
// it also sets the standard streams to write the same bytes as on POSIX systems.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;
    // The arguments (argv[0] the program), null-terminated as main's; valid while this lives.
    char** Argv() { return m_pointers.data(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

}  // namespace vantrel
