// afsvantrel ces-import FOLDER: the CES tool's import. Every CES file of FOLDER whose WAV file of
// the same base name exists is encoded anew into FOLDER/OK; the source CES files are only read.
// Prints "<count> Files Imported!" as the tool's window does; each pair that failed is named on
// standard error with the reason.
#include <iostream>

#include "cli/command.h"
#include "platform/binary_file.h"
#include "texts/system_texts.h"
#include "tools/ces_import.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "ces-import FOLDER";

int Run(const Args& args) {
    if (args.size() != 1 || args[0].empty()) return UsageError(kUsage);
    if (!IsDirectory(args[0])) {
        std::cerr << NoFolderText(args[0]) << "\n";
        return 1;
    }
    const std::int32_t count = ImportCesFolder(args[0], {}, [](const std::string& ces, const std::string& reason) {
        std::cerr << ces << ": " << reason << "\n";
    });
    std::cout << FilesImportedText(count) << "\n";
    return 0;
}

const Register reg("ces-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
