// afsvantrel import ARCHIVE PATH INFILE: INFILE written over the sub-file an archive path
// names, in place, and the name block rewritten; prints "File Imported!". A file larger than
// the sub-file's reserved space prints the two lines "Not enough room!" and "Please rebuild
// AFS File with more reserved space!" on standard error, then the two sizes ("INFILE is N
// bytes; sub-file PATH has room for M."), exits 1 and changes nothing. Any
// other failure prints what failed ("Cannot open INFILE.", or what could not be written and
// why) and leaves the archive as it was.
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "texts/system_texts.h"
#include "workbench/archive_commands.h"
#include "workbench/archive_list.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "import ARCHIVE PATH INFILE";

int Run(const Args& args) {
    if (args.size() != 3) return UsageError(kUsage);
    std::int32_t k = 0, i = 0;
    clsArchiveList list;
    if (!OpenSubFile(args, list, k, i)) return 1;
    bool noRoom = false;
    if (const Outcome imported = ImportSubFile(list, k, i, args[2], [&] { noRoom = true; }); !imported) {
        if (noRoom) {
            PrintNotEnoughRoom();
            PrintRoomSizes(list, args[2], k, i);
        } else
            std::cerr << imported.Reason() << '\n';
        return 1;
    }
    if (!RebuildNameBlockInNest(list, k)) {
        std::cerr << kFileImportFailure << "\n";
        return 1;
    }
    std::cout << kFileImported << "\n";
    return 0;
}

const Register reg("import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
