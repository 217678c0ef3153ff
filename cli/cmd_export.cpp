// afsvantrel export ARCHIVE [PATH] DIR: every sub-file of the archive at PATH (the opened file
// when PATH is left out) into DIR, which is created, under the sub-files' names made safe as
// file names (a name an earlier sub-file already has gets the sub-file's index); nested
// archives are written as single files. Prints "<n> Files Exported!", counting only the files
// written; exits 1 when a file could not be written (each named on standard error with why).
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "cli/progress.h"
#include "platform/binary_file.h"
#include "platform/paths.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "export ARCHIVE [PATH] DIR";

int Run(const Args& args) {
    if (args.size() != 2 && args.size() != 3) return UsageError(kUsage);
    clsArchiveList list;
    const std::int32_t k = OpenArchiveAt(args, list);
    if (k < 0) return 1;
    const std::string folder = WithSlash(args.back());
    if (!CreateFolder(args.back())) {
        std::cerr << "Cannot create " << args.back() << ": " << LastFileError() << ".\n";
        return 1;
    }
    const clsAfsFile& archive = list.Archive(k);
    int failures = 0;
    std::int32_t written = 0;
    {
        // A terminal sees the progress after every sub-file.
        TerminalProgress progress("export");
        written = ExportSubFiles(
            archive, AllSubFiles(archive), folder,
            [&](const std::string&, const std::string& reason) {
                progress.Clear();
                std::cerr << reason << '\n';
                ++failures;
            },
            progress.Callback());
    }
    std::cout << FilesExportedText(written) << "\n";
    return failures == 0 ? 0 : 1;
}

const Register reg("export", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
