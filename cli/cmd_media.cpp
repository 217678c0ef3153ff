// afsvantrel media FILE [--offset N]: what the media pack recognises at the offset (0 unless
// given), as tab-separated lines: "kind K", "kind-name NAME" ("pictures", "ADX sound", "text
// list", "texts", "CES sound"), "count N", then "item I NAME" per item, NAME empty
// where the container stores no names; tabs, line breaks and other control characters inside a
// name are written as spaces so that every item stays one line. Kind 0 prints "kind 0" alone and exits 1.
// FILE may be "IMAGE:PATH"; the offset is then counted from the start of PATH.
#include <iostream>

#include "cli/command.h"
#include "cli/open_archive.h"
#include "media/media_pack.h"

namespace vantrel::cli {
namespace {

constexpr const char* kUsage = "media FILE [--offset N]";

int Run(const Args& given) {
    Args args = given;
    long long offset = 0;
    if (!TakeOffset(args, offset) || args.size() != 1) return UsageError(kUsage);

    FileExtent extent;
    if (!LocateArgument(args[0], extent)) return 1;
    clsMediaPack pack;
    const std::int32_t kind = pack.LoadInfo(extent.sFile, extent.lOffset + offset, extent.End());
    std::cout << "kind\t" << kind << '\n';
    if (kind <= 0) {
        pack.DeleteTemporaryFile();
        return 1;
    }
    std::cout << "kind-name\t" << MediaKindName(kind) << '\n';
    const std::int32_t count = pack.GetSubPicCount();
    std::cout << "count\t" << count << '\n';
    for (std::int32_t i = 0; i < count; ++i) std::cout << "item\t" << i << '\t' << OneLine(pack.GetSubPicName(i)) << '\n';
    pack.DeleteTemporaryFile();
    return 0;
}

const Register reg("media", kUsage, Run);

}  // namespace
}  // namespace vantrel::cli
