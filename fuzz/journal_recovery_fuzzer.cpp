// Recovery from the rollback journal beside a file. The target keeps one file whose change was
// cut short (its new bytes written, its journal left) and puts beside it, for each input, a
// journal the input makes: the real journal truncated or with bytes flipped, the real journal
// naming another file (its inode changed, its checksum made right again), the input's bytes as
// they are, or the input's bytes with a right checksum. Only the real journal unchanged may be
// applied (and then the file reads as before the change); any other is never applied: the file
// stays exactly as the cut-short change left it and the journal stays where it was. Nothing
// read from a journal makes the file longer.
//
// Input: the first byte picks the kind (0 the real journal mutated, 1 raw bytes, 2 bytes with
// a checksum, 3 the real journal naming another file); for kind 0 the next four bytes give
// where to cut it (when odd, half of them is the length kept) and the rest pairs of (position,
// bits to flip).
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/binary_file.h"
#include "platform/content_hash.h"
#include "platform/in_place_writes.h"
#include "platform/journal.h"
#include "testkit/afs_builder.h"
#include "testkit/killed_writes.h"

namespace {

using vantrel::Bytes;
namespace tk = vantrel::testkit;

struct Setup {
    tk::TempDir dir;
    std::string file = dir.File("a.bin"), journal;
    Bytes before = tk::Pattern(4096, 1), after;  // the file before the change and as it left it
    Bytes real;                                  // the journal it left
    Bytes change = Bytes(700, 0x5A);
    Setup() {
        journal = vantrel::JournalPathFor(file);
        tk::WriteFile(file, before);
        tk::KillBeforeTheFlush(
            [&] {
                vantrel::BinaryFile f(file, vantrel::BinaryFile::Mode::Write);
                vantrel::InPlaceChange c;
                const std::size_t n = c.AddFile(f, file);
                c.Write(n, 100, change);
                c.Write(n, 3000, vantrel::ByteView(change).first(300));
                return static_cast<bool>(c.Commit());
            },
            [&] { Restore(before); });
        after = tk::ReadFile(file);
        real = tk::ReadFile(journal);
        Check(!real.empty() && after != before);
    }
    // Puts `bytes` back into the same file (its identity is what the journal names).
    void Restore(const Bytes& bytes) const {
        vantrel::BinaryFile f(file, vantrel::BinaryFile::Mode::Write);
        Check(f.Truncate(static_cast<std::int64_t>(bytes.size())) && f.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size())));
    }
};

void PutChecksum(Bytes& body) {
    const std::uint64_t sum = vantrel::ContentHash::Of(body);
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup s;
    if (size == 0) return 0;
    s.Restore(s.after);
    const int kind = data[0] % 4;
    Bytes journal;
    if (kind == 0) {
        journal = s.real;
        std::size_t at = 1;
        if (size >= 5) {
            const std::uint32_t cut = data[1] | data[2] << 8 | data[3] << 16 | static_cast<std::uint32_t>(data[4]) << 24;
            if (cut & 1) journal.resize((cut >> 1) % journal.size());
            at = 5;
        }
        for (; at + 1 < size && !journal.empty(); at += 2) journal[data[at] * 7u % journal.size()] ^= data[at + 1];
    } else if (kind == 3) {
        // The inode after the header (20 bytes), the count (4), the path (2 + "a.bin") and the device (8).
        journal.assign(s.real.begin(), s.real.end() - 8);
        journal[39] ^= 1;
        PutChecksum(journal);
    } else {
        journal.assign(data + 1, data + size);
        if (kind == 2) PutChecksum(journal);
    }
    tk::WriteFile(s.journal, journal);

    const vantrel::JournalRecovery r = vantrel::RecoverUnfinishedChange(s.file);
    const Bytes now = tk::ReadFile(s.file);
    Check(now.size() <= s.after.size());
    if (kind == 0 && journal == s.real) {
        Check(r.result == vantrel::JournalRecovery::Result::RolledBack && now == s.before);
    } else if (r.result != vantrel::JournalRecovery::Result::RolledBack) {
        Check(now == s.after);
        // A journal left alone stays as it was. Only a well-formed pointer journal (kind byte 2
        // after the magic) whose change's journal is gone goes: it is left over from a change
        // that was made.
        if (std::filesystem::exists(s.journal))
            Check(tk::ReadFile(s.journal) == journal);
        else
            Check(kind == 2 && journal.size() > 8 && journal[8] == 2 && r.result == vantrel::JournalRecovery::Result::None);
    }
    if (kind == 0 || kind == 1 || kind == 3) Check(journal == s.real || r.result != vantrel::JournalRecovery::Result::RolledBack);
    std::filesystem::remove(s.journal);
    return 0;
}
