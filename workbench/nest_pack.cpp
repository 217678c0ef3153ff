#include "workbench/nest_pack.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "archive/afs_file.h"
#include "archive/afs_layout.h"
#include "platform/ansi_text.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/file_times.h"
#include "platform/open_folder.h"
#include "platform/paths.h"
#include "platform/replacing_file.h"
#include "platform/safe_names.h"
#include "platform/text_case.h"
#include "platform/whole_file.h"
#include "texts/system_texts.h"
#include "workbench/archive_list.h"
#include "workbench/pack_manifest.h"
#include "workbench/regenerate.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

using nest_job::Failed;
using nest_job::Join;
using nest_job::kNameBytes;
using nest_job::Progress;
using nest_job::Reason;

// ---- Packing -----------------------------------------------------------------------------

struct PackNode;

struct PackEntry {
    std::string name;      // the file or subfolder, in its folder
    std::string path;      // the same joined to the folder's path, for messages
    bool folder = false;
    std::int64_t length = 0;  // the file's length, or the packed nested archive's
    std::int64_t space = 0;
    std::uint32_t stored = 0;
    std::unique_ptr<PackNode> child;
    bool read = false;  // `content` holds the file, read while the folder was looked at
    Bytes content;
};

struct PackNode {
    std::vector<PackEntry> entries;
    AfsLayout layout;
    Bytes nameBlock;
    std::int64_t length = 0;
};

class Packer {
public:
    std::string error;
    std::int64_t files = 0;

    // Plans the archive of the open folder `dir`. Its files and subfolders are looked at and
    // opened by name relative to it, not by paths walked from the top for each.
    bool Plan(const OpenFolder& dir, int depth, PackNode& node) {
        const std::string& folder = dir.Path();
        if (depth > kMaxNestingDepth) return Fail(folder + " is nested more than " + std::to_string(kMaxNestingDepth) + " levels deep");
        // What the folder holds: files and subfolders only, each looked at once (one status
        // call, not following a link, gives the kind, the length and the date).
        std::vector<FolderEntry> onDisk;
        if (!dir.List(onDisk, &m_reads)) return Fail("Cannot read the folder " + folder + Reason());
        bool haveManifest = false;
        std::erase_if(onDisk, [&](const FolderEntry& entry) {
            if (entry.name != kPackManifestName) return false;
            // Only a manifest that is a file itself is read; a link of that name is left alone.
            haveManifest = !entry.link && entry.status.regular;
            return true;
        });
        for (const FolderEntry& entry : onDisk)
            if (entry.link || !(entry.status.regular || entry.status.folder))
                return Fail(Join(folder, entry.name) + " is neither a file nor a folder (links are not followed)");
        std::vector<ManifestEntry> manifest;
        if (haveManifest && !ReadManifest(dir, manifest)) return false;

        // What the folder showed of each file packed, in the manifest's order.
        std::vector<FolderEntry*> seen;
        seen.reserve(onDisk.size());
        manifest.reserve(onDisk.size());
        if (!haveManifest) {
            std::sort(onDisk.begin(), onDisk.end(), [](const FolderEntry& a, const FolderEntry& b) { return NaturalLess(a.name, b.name); });
            for (FolderEntry& entry : onDisk) {
                ManifestEntry e;
                e.file = entry.name;
                e.folder = entry.status.folder;
                if (!NameFromDisk(folder, entry.status, e)) return false;
                manifest.push_back(std::move(e));
                seen.push_back(&entry);
            }
        } else {
            std::map<std::string, FolderEntry*> byName;
            for (FolderEntry& entry : onDisk) byName.emplace(entry.name, &entry);
            std::set<std::string> listed;
            for (const ManifestEntry& e : manifest) {
                listed.insert(e.file);
                const auto found = byName.find(e.file);
                if (found == byName.end() || found->second->status.folder != e.folder)
                    return Fail(Join(folder, e.file) + ", listed in the manifest, is not a " + (e.folder ? "folder" : "file"));
                seen.push_back(found->second);
            }
            for (const FolderEntry& entry : onDisk)
                if (listed.count(entry.name) == 0)
                    return Fail(Join(folder, entry.name) + " is not in " + Join(folder, kPackManifestName) +
                                " (add a line for it, or remove the manifest to pack the folder in name order)");
        }

        // Each sub-file takes at least 8 header and 48 name bytes, far fewer than 2^31 fit 4 GiB.
        if (manifest.size() > static_cast<std::size_t>(std::numeric_limits<std::uint32_t>::max() / 56))
            return Fail(folder + " holds more files than an archive can");
        const auto count = static_cast<std::int32_t>(manifest.size());
        node.entries.resize(manifest.size());
        for (std::size_t i = 0; i < manifest.size(); ++i) {
            const ManifestEntry& m = manifest[i];
            PackEntry& e = node.entries[i];
            e.name = m.file;
            e.path = Join(folder, m.file);
            e.folder = m.folder;
            if (e.folder) {
                e.child = std::make_unique<PackNode>();
                OpenFolder sub;
                if (!sub.OpenChild(dir, e.name)) return Fail("Cannot read the folder " + e.path + Reason());
                if (!Plan(sub, depth + 1, *e.child)) return false;
                e.length = e.child->length;
            } else {
                ++files;
                e.length = seen[i]->status.length;
                // A manifest may list one file for several entries: the first takes what was
                // read, the others open the file again (no copy for each).
                e.read = std::exchange(seen[i]->read, false);
                e.content = std::move(seen[i]->content);
            }
            // Each reserved space at least what its file needs; without one, the smallest.
            e.space = m.space && *m.space >= e.length ? *m.space : RoundUpToAfsBlock(e.length);
            const std::int64_t kept = e.folder ? std::min(m.size.value_or(e.length), e.space) : e.length;
            e.stored = AfsStoredSize(kept, e.space);
            node.layout.spaces.push_back(e.space);
            node.layout.storedSizes.push_back(e.stored);
        }
        node.length = AfsLayoutLength(node.layout.spaces);
        if (node.length > std::numeric_limits<std::uint32_t>::max())
            return Fail("The archive of " + folder + " would be " + std::to_string(node.length) +
                        " bytes long, beyond the 4 GiB its 32-bit offsets can reach");

        // Name entries: the name, the date and the copy word, which comes from the manifest or
        // else from the new header (entry 0 the count, entry k header word k − 1), by the rule
        // a regeneration follows with the table it copies.
        node.nameBlock.assign(static_cast<std::size_t>(kAfsNameEntrySize * count), 0);
        SetAfsCopyWords(node.nameBlock, count, AfsLayoutTable(node.layout));
        std::span<std::uint8_t> block(node.nameBlock);
        for (std::size_t i = 0; i < manifest.size(); ++i) {
            const ManifestEntry& m = manifest[i];
            const std::int64_t at = kAfsNameEntrySize * static_cast<std::int64_t>(i);
            std::copy(m.name.begin(), m.name.end(), node.nameBlock.begin() + at);
            for (int f = 0; f < 6; ++f) WriteInt16LE(block, at + kAfsNameLength + 2 * f, m.date[f]);
            if (m.copy) WriteUInt32LE(block, at + 44, *m.copy);
        }
        node.layout.nameBlock = node.nameBlock;
        return true;
    }

    // Each input file must be another file than the output.
    bool OutputIsAnInput(const PackNode& node, const std::string& out) const {
        for (const PackEntry& e : node.entries)
            if (e.folder ? OutputIsAnInput(*e.child, out) : IsSameFile(e.path, out)) return true;
        return false;
    }

    // Writes the archive of the open folder `dir`, planned as `node`, at `base` of `out`; Flush
    // then writes what is still gathered.
    bool Write(const OpenFolder& dir, const PackNode& node, std::int64_t base, BinaryFile& out, Progress& progress) {
        const auto advance = [&](std::int64_t bytes) { return progress.Advance(bytes); };
        const auto writeSlot = [&](std::int32_t i, std::int64_t slot) {
            const PackEntry& e = node.entries[static_cast<std::size_t>(i)];
            if (e.folder) {
                OpenFolder sub;
                if (!sub.OpenChild(dir, e.name)) return Fail("Cannot read the folder " + e.path + Reason());
                return Write(sub, *e.child, slot, out, progress) && advance(e.space - e.child->length);
            }
            if (e.space <= kSmallSlot && e.read) return GatherSlot(e, nullptr, slot, out, advance);
            BinaryFile in;
            if (!e.read && !dir.OpenFile(e.name, in)) return Fail("Cannot read " + e.path + Reason());
            if (e.space <= kSmallSlot) return GatherSlot(e, &in, slot, out, advance);
            if (!Flush(out) || !out.Seek(slot)) return Fail("Cannot write the archive" + Reason());
            if (e.read) {
                if (out.Write(e.content.data(), e.length) != e.length || !advance(e.length)) return Fail("Cannot write the archive" + Reason());
                return WriteZeros(out, e.space - e.length, advance) || Fail("Cannot write the archive" + Reason());
            }
            if (in.Length() != e.length) return Fail(e.path + " changed while it was packed");
            const std::int64_t copied = CopyFileData(in, 0, out, e.length, advance);
            if (copied < 0) return Fail("Cannot write the archive" + Reason());
            if (copied < e.length) return Fail(e.path + " changed while it was packed");
            return WriteZeros(out, e.space - e.length, advance) || Fail("Cannot write the archive" + Reason());
        };
        return WriteAfsLayout(out, base, node.layout, writeSlot, advance, AfsSlotWrites::ByOffset) ||
               Fail("Cannot write the archive" + Reason());
    }

    bool Fail(const std::string& why) {
        if (error.empty()) error = why + ".";
        return false;
    }

    // Writes the slots gathered so far.
    bool Flush(BinaryFile& out) {
        if (m_gathered.empty()) return true;
        const auto length = static_cast<std::int64_t>(m_gathered.size());
        if (!out.WriteAt(m_gatheredAt, m_gathered.data(), length)) return Fail("Cannot write the archive" + Reason());
        m_gathered.clear();
        return true;
    }

private:
    // Slots of at most this many bytes (a small file and its zeros) are gathered in memory and
    // written together, a run of neighbouring slots in one call instead of two calls each.
    static constexpr std::int64_t kSmallSlot = 64 << 10;
    static constexpr std::size_t kGatherBytes = 1 << 20;

    // The small file `e` (read already, or open as `in`) and the zeros of its slot at `slot`,
    // into the gathered run (which is written first when it does not end at `slot`, or is full).
    template <typename Advance>
    bool GatherSlot(const PackEntry& e, BinaryFile* in, std::int64_t slot, BinaryFile& out, const Advance& advance) {
        if (!m_gathered.empty() && (m_gatheredAt + static_cast<std::int64_t>(m_gathered.size()) != slot ||
                                    m_gathered.size() + static_cast<std::size_t>(e.space) > kGatherBytes) &&
            !Flush(out))
            return false;
        if (m_gathered.empty()) m_gatheredAt = slot;
        const std::size_t at = m_gathered.size();
        if (in == nullptr) {
            m_gathered.insert(m_gathered.end(), e.content.begin(), e.content.end());
            m_gathered.resize(at + static_cast<std::size_t>(e.space), 0);
            return advance(e.space);
        }
        // One byte more than the file had when it was planned tells that it has grown since.
        m_gathered.resize(at + static_cast<std::size_t>(e.space) + 1, 0);
        const std::int64_t got = in->ReadEnough(m_gathered.data() + at, e.length, e.length + 1);
        m_gathered.resize(at + static_cast<std::size_t>(e.space));
        if (got < 0) return Fail("Cannot read " + e.path + Reason());
        if (got != e.length) return Fail(e.path + " changed while it was packed");
        std::fill(m_gathered.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(e.length)), m_gathered.end(), 0);
        return advance(e.space);
    }

    Bytes m_gathered;                // neighbouring small slots not yet written
    std::int64_t m_gatheredAt = 0;   // where they begin in the archive
    // Small files are read while their folder is looked at (one open each, not two), up to
    // this many bytes in all; the rest are opened again when their slots are written.
    SmallFileReads m_reads{kSmallSlot, 32 << 20};

    // The manifest of the open folder `dir`, which has one.
    bool ReadManifest(const OpenFolder& dir, std::vector<ManifestEntry>& entries) {
        const std::string path = Join(dir.Path(), kPackManifestName);
        BinaryFile file;
        const bool opened = dir.OpenFile(kPackManifestName, file);
        const std::int64_t length = file.Length();
        // A manifest is a line per sub-file; anything far larger is not one.
        if (!opened || length < 0 || length > (64 << 20)) return Fail("Cannot read " + path);
        std::string text(static_cast<std::size_t>(length), '\0');
        if (!file.ReadAt(0, text.data(), length)) return Fail("Cannot read " + path);
        if (Outcome parsed = ParseManifest(text, entries); !parsed) return Fail(parsed.AddPrefix(path + ", ").Reason());
        return true;
    }

    // The stored name of a file packed without a manifest is its own name in the code page,
    // which must fit the 32 bytes; its date is the file's modification time (from `status`).
    bool NameFromDisk(const std::string& folder, const FileStatus& status, ManifestEntry& e) {
        const std::string path = Join(folder, e.file);
        const Bytes name = TextToAnsi(e.file);
        if (AnsiToText(name) != e.file) return Fail("The name of " + path + " cannot be written in the code page " + AnsiCodePage());
        if (name.size() > kNameBytes) return Fail("The name of " + path + " is longer than the 32 bytes an archive stores");
        if (e.folder && !IsAfsName(e.file))
            return Fail("The folder " + path + " would become a nested archive, whose name must end in \".AFS\"");
        e.name = name;
        // Files of a folder mostly share their second: its conversion is kept for the next.
        if (!m_lastLocal || m_lastModified != status.modified) {
            std::tm local{};
            m_lastModified = status.modified;
            m_lastLocal = LocalTimeOf(status.modified, local) ? std::optional<std::tm>(local) : std::nullopt;
        }
        if (m_lastLocal) {
            const std::tm& local = *m_lastLocal;
            const int fields[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
            for (int f = 0; f < 6; ++f) e.date[f] = static_cast<std::int16_t>(fields[f]);
        }
        return true;
    }
    std::time_t m_lastModified = 0;
    std::optional<std::tm> m_lastLocal;  // the local time of m_lastModified, when it can be told
};

// True when `path` lies inside `folder` (or is it), by their real places on disk.
bool Inside(const std::string& path, const std::string& folder) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    const fs::path f = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The bytes both share from the start compare equal either way: the comparison starts
    // where they part, or at the start of the run of digits they part in (names of a folder
    // mostly share long beginnings).
    const std::size_t shared = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first - a.begin());
    std::size_t i = shared;
    while (i > 0 && digit(a[i - 1])) --i;
    std::size_t j = i;
    const auto fold = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            if (ie - is != je - js) return ie - is < je - js;
            const int c = a.compare(is, ie - is, b, js, je - js);
            if (c != 0) return c < 0;
            i = ie;
            j = je;
            continue;
        }
        const char ca = fold(a[i]), cb = fold(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    if ((i < a.size()) != (j < b.size())) return j < b.size();
    return a < b;  // equal but for case or leading zeros: a fixed order all the same
}

NestJobOutcome PackFolder(const std::string& folder, const std::string& outPath, const NestProgress& report) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Failed(folder + " is not a folder.");
    if (Inside(outPath, folder)) return Failed("The archive may not be written inside the folder it is packed from.");
    Packer packer;
    PackNode root;
    OpenFolder top;
    if (!top.Open(folder)) return Failed("Cannot read the folder " + folder + Reason() + ".");
    if (!packer.Plan(top, 0, root)) return Failed(packer.error);
    if (FileExists(outPath) && packer.OutputIsAnInput(root, outPath)) return Failed(outPath + " is one of the files to pack.");

    ReplacingFile out(outPath);
    if (!out.IsOpen()) return Failed("Cannot create " + outPath + Reason() + ".");
    // Reserving the length at once spares the file system growing the file piece by piece.
    if (!ReserveForWriting(out.File(), root.length)) return Failed("Not enough room on the disk for " + outPath + ".");
    Progress progress(report);
    progress.total = root.length;
    const bool written = packer.Write(top, root, 0, out.File(), progress) && packer.Flush(out.File()) && out.File().Length() == root.length;
    if (!written || !out.Commit(ReplacingFile::Sync::NoFlush)) {
        out.Discard();
        return Failed(progress.cancelled ? "Cancelled." : packer.error.empty() ? "Cannot write " + outPath + "." : packer.error);
    }
    progress.Finish();
    NestJobOutcome outcome;
    outcome.files = packer.files;
    return outcome;
}

}  // namespace vantrel
