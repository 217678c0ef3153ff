// Write-then-read round trip of the archive writer. The input describes an archive (names,
// contents, reserved spaces), a file imported into one slot and new reserved spaces; the archive
// is built by the test kit, the import and the rebuild are done by clsAfsFile, and the rebuilt
// file must read back with the new spaces, each sub-file's kept bytes and name entry, and the
// layout the independent checker expects. Any difference aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "archive/afs_file.h"
#include "platform/binary_file.h"
#include "testkit/afs_builder.h"
#include "testkit/afs_checker.h"

namespace {

using vantrel::Bytes;

Bytes SubFile(const Bytes& file, std::int64_t start, std::int64_t length) {
    if (start < 0 || length <= 0 || static_cast<std::uint64_t>(start + length) > file.size()) return {};
    return Bytes(file.begin() + start, file.begin() + start + length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantrel::testkit::TempDir dir;
    FuzzedDataProvider in(data, size);
    const int count = in.ConsumeIntegralInRange(1, 10);
    vantrel::testkit::AfsBuilder builder;
    for (int i = 0; i < count; ++i) {
        std::string name = in.ConsumeRandomLengthString(32);
        Bytes content = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 6000));
        // Reserved: the content rounded up to 2048 (0 for an empty one), or up to two blocks more.
        const auto rounded = static_cast<std::uint32_t>((content.size() + 2047) / 2048 * 2048);
        const std::uint32_t reserved = rounded + 2048u * in.ConsumeIntegralInRange(0u, 2u);
        builder.Add(std::move(name), std::move(content), reserved);
    }
    const std::string source = dir.File("source.afs"), rebuilt = dir.File("rebuilt.afs"), import = dir.File("import.bin");
    vantrel::testkit::WriteFile(source, builder.Build());
    vantrel::clsAfsFile archive;
    Check(archive.LoadAFSInfo(source, 0) && archive.m_nCount == count);

    // An import into one slot: written in place when it fits, refused (nothing changed) when not.
    const std::int32_t slot = in.ConsumeIntegralInRange(0, count - 1);
    const Bytes imported = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 9000));
    vantrel::testkit::WriteFile(import, imported);
    const Bytes before = vantrel::testkit::ReadFile(source);
    bool tooLarge = false;
    const bool done = archive.ImportSingleFile(slot, import, [&] { tooLarge = true; }).Ok();
    const Bytes after = vantrel::testkit::ReadFile(source);
    const std::int64_t slotStart = archive.GetFileStartOffset(slot);
    if (done) {
        Check(SubFile(after, slotStart, static_cast<std::int64_t>(imported.size())) == imported || imported.empty());
        Check(vantrel::testkit::AllZero(after, slotStart + static_cast<std::int64_t>(imported.size()), slotStart + archive.GetFileSpace(slot)));
    } else {
        Check(tooLarge && after == before);
    }

    std::vector<std::int64_t> spaces;
    for (std::int32_t i = 0; i < count; ++i) {
        archive.SetNewFileSpace(i, 2048 * static_cast<std::int64_t>(in.ConsumeIntegralInRange(0, 4)));
        spaces.push_back(archive.GetNewFileSpace(i));
    }
    {
        vantrel::BinaryFile out(rebuilt, vantrel::BinaryFile::Mode::Create);
        Check(out.IsOpen() && archive.RebuildAFS(out, 0));
    }
    const Bytes written = vantrel::testkit::ReadFile(rebuilt);
    Check(static_cast<std::int64_t>(written.size()) == archive.RebuiltLength());
    Check(vantrel::testkit::LayoutProblems(written, 0, spaces, vantrel::testkit::HeaderWords(before, 0)).empty());

    vantrel::clsAfsFile back;
    Check(back.LoadAFSInfo(rebuilt, 0) && back.m_nCount == count);
    const bool singleEmpty = count == 1 && spaces[0] == 0;
    for (std::int32_t i = 0; i < count; ++i) {
        Check(back.GetFileSpace(i) == spaces[static_cast<std::size_t>(i)]);
        // Name and date are kept; the single empty slot keeps only what lies past the header.
        const auto oldEntry = archive.NameEntry(i), newEntry = back.NameEntry(i);
        Check(oldEntry.has_value() && newEntry.has_value());
        const std::size_t from = singleEmpty ? 32 : 0;
        Check(std::equal(oldEntry->begin() + from, oldEntry->begin() + 44, newEntry->begin() + from));
        // Slots named like archives are left for the nested archive's own rebuild.
        if (vantrel::IsAfsName(archive.GetFileName(i))) continue;
        const std::int64_t kept = std::min<std::int64_t>(archive.GetActualFileSize(i), spaces[static_cast<std::size_t>(i)]);
        Check(SubFile(written, back.GetFileStartOffset(i), kept) == SubFile(after, archive.GetFileStartOffset(i), kept));
        Check(vantrel::testkit::AllZero(written, back.GetFileStartOffset(i) + kept, back.GetFileStartOffset(i) + spaces[static_cast<std::size_t>(i)]));
    }
    return 0;
}
