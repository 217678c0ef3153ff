// afsvantrel import-folder ARCHIVE [PATH] DIR: for every sub-file of the archive at PATH (the
// opened file when PATH is left out), the file of the same name in DIR written over it in
// place; the name block is left as it is. Files are looked up without regard to case. Each file
// that cannot be imported prints "Cannot open <path>." on standard error (after the two "Not
// enough room!" lines and the two sizes when it is too large), or what could not be written and
// why; the count
// line "<n> Files Imported!" follows, and the exit code is 0.
#include <algorithm>
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "platform/paths.h"
#include "platform/text_case.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "import-folder ARCHIVE [PATH] DIR";

int Run(const Args& args) {
    if (args.size() != 2 && args.size() != 3) return UsageError(kUsage);
    clsArchiveList list;
    const std::int32_t k = OpenArchiveAt(args, list);
    if (k < 0) return 1;
    const clsAfsFile& archive = list.Archive(k);
    const std::vector<std::string> names = SubFileNames(archive);
    bool noRoom = false;
    const std::int32_t imported = ImportSubFiles(
        list, k, AllSubFiles(archive), WithSlash(args.back()),
        [&noRoom] {
            PrintNotEnoughRoom();
            noRoom = true;
        },
        [&](const std::string& path, const std::string& reason) {
            // A file too large: the sizes of the file and of the sub-file its name matched.
            if (noRoom) {
                noRoom = false;
                const auto match = std::find_if(names.begin(), names.end(),
                                                [&path](const std::string& name) { return EqualsNoCase(name, NamePart(path)); });
                if (match != names.end()) PrintRoomSizes(list, path, k, static_cast<std::int32_t>(match - names.begin()));
            }
            std::cerr << reason << '\n';
        });
    std::cout << FilesImportedText(imported) << "\n";
    return 0;
}

const Register reg("import-folder", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
