// afsvantrel spf-import FOLDER: the SPF tool's import. Every SPF file of FOLDER whose ADX file
// of the same base name exists gets that ADX stream in place of its own. Prints
// "<count> Files Imported!" as the tool's window does; each pair that failed is named on
// standard error with the reason.
#include <iostream>

#include "cli/command.h"
#include "platform/binary_file.h"
#include "texts/system_texts.h"
#include "tools/spf_import.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "spf-import FOLDER";

int Run(const Args& args) {
    if (args.size() != 1 || args[0].empty()) return UsageError(kUsage);
    if (!IsDirectory(args[0])) {
        std::cerr << NoFolderText(args[0]) << "\n";
        return 1;
    }
    const std::int32_t count = ImportSpfFolder(args[0], [](const std::string& spf, const std::string& reason) {
        std::cerr << spf << ": " << reason << "\n";
    });
    std::cout << FilesImportedText(count) << "\n";
    return 0;
}

const Register reg("spf-import", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
