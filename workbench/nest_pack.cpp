#include "workbench/nest_pack.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "archive/afs_file.h"
#include "archive/afs_layout.h"
#include "platform/ansi_text.h"
#include "platform/binary_file.h"
#include "platform/file_helpers.h"
#include "platform/system_texts.h"
#include "platform/replacing_file.h"
#include "platform/safe_names.h"
#include "workbench/archive_list.h"
#include "workbench/pack_manifest.h"
#include "workbench/regenerate.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

constexpr auto kNameBytes = static_cast<std::size_t>(kAfsNameLength);

std::string Join(const std::string& folder, const std::string& name) { return WithSlash(folder) + name; }

// The system's reason for the call that has just failed, as ": reason".
std::string Reason() { return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string(); }

// Counts the bytes of a job and tells the caller, who may cancel.
class Progress {
public:
    explicit Progress(const NestProgress& report) : m_report(report) {}
    std::int64_t total = 0;
    bool cancelled = false;
    bool Advance(std::int64_t bytes) {
        m_done += bytes;
        if (m_report && !m_report(m_done, total)) cancelled = true;
        return !cancelled;
    }
    void Finish() {
        if (m_report) m_report(total, total);
    }

private:
    const NestProgress& m_report;
    std::int64_t m_done = 0;
};

// ---- Unpacking ---------------------------------------------------------------------------

// The file's modification time becomes the sub-file's stored date (taken as local time, as a
// pack without manifest reads it back), so that file managers show the game's dates.
void StampDate(BinaryFile& file, const std::optional<DateTimeParts>& date) {
    if (!date) return;
    std::tm t{};
    t.tm_year = date->year - 1900;
    t.tm_mon = date->month - 1;
    t.tm_mday = date->day;
    t.tm_hour = date->hour;
    t.tm_min = date->minute;
    t.tm_sec = date->second;
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    if (when == static_cast<std::time_t>(-1)) return;
    const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    ::futimens(file.Descriptor(), times);
}

// A name for sub-file i in a folder where `used` (lower case, so that the folder also unpacks
// onto file systems that ignore case) holds the names taken: its safe name, or that name with
// "~" and the index before its extension when another sub-file or the manifest has it.
std::string UniqueName(const std::string& safe, std::int32_t i, std::set<std::string>& used) {
    std::string name = safe;
    const std::size_t dot = safe.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? safe : safe.substr(0, dot);
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : safe.substr(dot);
    for (int n = 0; used.count(FoldCase(name)) != 0; ++n)
        name = stem + "~" + std::to_string(i) + (n > 0 ? "~" + std::to_string(n) : std::string()) + ext;
    used.insert(FoldCase(name));
    return name;
}

class Unpacker {
public:
    // Writes into the working folder `work`, which becomes `folder` once complete; with
    // `keepPartial`, a sub-file that cannot be read whole is kept as far as it can be read
    // (with a warning) instead of failing the unpack.
    Unpacker(const clsArchiveList& list, BinaryFile& source, Progress& progress, std::string work, std::string folder, bool keepPartial)
        : m_list(list), m_source(source), m_progress(progress), m_work(std::move(work)), m_folder(std::move(folder)), m_keepPartial(keepPartial) {}
    std::vector<std::string> warnings;
    std::string error;
    bool unreadable = false;  // failed on a sub-file that cannot be read whole
    std::int64_t files = 0;

    // What a regeneration keeps of each sub-file that is not a nested archive, across the nest.
    std::int64_t DataBytes(std::int32_t k) {
        const clsAfsFile& a = m_list.Archive(k);
        std::int64_t sum = 0;
        for (std::int32_t i = 0; i < a.m_nCount; ++i) {
            const std::int32_t j = Nested(k, i);
            sum += j > 0 ? DataBytes(j) : std::min<std::int64_t>(a.GetActualFileSize(i), a.GetNewFileSpace(i));
        }
        return sum;
    }

    bool Unpack(std::int32_t k, const std::string& folder) {
        const clsAfsFile& a = m_list.Archive(k);
        const bool singleEmpty = a.m_nCount == 1 && a.GetNewFileSpace(0) == 0;
        std::set<std::string> used = {FoldCase(kPackManifestName)};
        std::vector<ManifestEntry> entries;
        const std::vector<std::uint32_t> packedTable = AfsLayoutTable(a.RebuiltLayout());
        for (std::int32_t i = 0; i < a.m_nCount; ++i) {
            ManifestEntry e;
            const std::int32_t j = Nested(k, i);
            e.folder = j > 0;
            e.file = UniqueName(SafeFileName(a.GetFileName(i), i), i, used);
            e.space = a.GetNewFileSpace(i);
            Describe(a, packedTable, i, singleEmpty, e);
            const std::string path = Join(folder, e.file);
            if (e.folder) {
                e.size = a.GetActualFileSize(i);
                if (::mkdir(path.c_str(), 0777) != 0) return Fail("Cannot create the folder " + Shown(path) + Reason());
                if (!Unpack(j, path)) return false;
            } else if (!WriteSubFile(k, i, path)) {
                return false;
            } else {
                ++files;
            }
            entries.push_back(std::move(e));
        }
        const std::string text = FormatManifest(entries);
        if (!WriteWholeFile(Join(folder, kPackManifestName), ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
            return Fail("Cannot write " + Shown(Join(folder, kPackManifestName)) + Reason());
        return true;
    }

private:
    bool Fail(const std::string& why) {
        if (error.empty()) error = m_progress.cancelled ? "Cancelled." : why + ".";
        return false;
    }

    // The element of the nested archive in sub-file i of archive k when a regeneration would
    // write it afresh (else its data is a file like any other), or 0.
    std::int32_t Nested(std::int32_t k, std::int32_t i) {
        const std::int32_t j = m_list.ChildArchiveOf(k, i);
        return j > 0 && IsRebuiltNestedArchive(m_list, j, m_source) ? j : 0;
    }

    // The name entry as a regeneration writes it: the stored name and date, and the copy word
    // of the table as loaded (entry 0 the count, entry i word i − 1). The manifest keeps the
    // copy word only where it is not the one a pack of the folder derives from the header it
    // writes (the same header as the regeneration's), so that a file of the folder that
    // changes takes its new size into the copy word, as a regeneration after an import does.
    // An entry missing from a short name block is written as zeros.
    static void Describe(const clsAfsFile& a, const std::vector<std::uint32_t>& packedTable, std::int32_t i, bool singleEmpty,
                         ManifestEntry& e) {
        e.copy = 0;
        const auto entry = a.NameEntry(i);
        if (!entry) return;
        const std::uint32_t copy = a.RebuiltCopyWord(i);
        if (copy == AfsCopyWord(a.m_nCount, packedTable, i))
            e.copy.reset();
        else
            e.copy = copy;
        if (singleEmpty) {
            // The entry overlaps the header: only its date and copy word are the archive's own.
            const std::string name = a.GetFileName(i);
            e.name.assign(name.begin(), name.end());
        } else {
            e.name.assign(entry->begin(), entry->begin() + kNameBytes);
            while (!e.name.empty() && e.name.back() == 0) e.name.pop_back();
        }
        for (int f = 0; f < 6; ++f) e.date[f] = ReadInt16LE(*entry, 32 + 2 * f);
    }

    // Where a file of the working folder ends up once the unpack completes: what messages
    // name, never the hidden working folder.
    std::string Shown(const std::string& path) const {
        return path.compare(0, m_work.size(), m_work) == 0 ? m_folder + path.substr(m_work.size()) : path;
    }

    // What a regeneration keeps of sub-file i of archive k: its stored size cut to its reserved
    // space. A sub-file whose stored bytes do not all lie inside the archive (its start or end
    // past the end of the file) cannot be read whole: that fails the unpack, or, when asked to
    // keep what can be read, is written with zeros for the rest (as a regeneration writes it)
    // and named in a warning.
    bool WriteSubFile(std::int32_t k, std::int32_t i, const std::string& path) {
        const clsAfsFile& a = m_list.Archive(k);
        const std::int64_t size = a.GetActualFileSize(i);
        const std::int64_t start = a.GetFileStartOffset(i);
        const std::int64_t readable = std::clamp<std::int64_t>(m_source.Length() - start, 0, size);
        const std::string name = a.GetFileName(i);
        const std::string which = "Sub-file " + m_list.ArchivePathOf(k, i) + (name.empty() ? "" : " (" + name + ")");
        const std::string shortfall = which + " runs past the end of the archive: " + std::to_string(readable) +
                                      " of its " + std::to_string(size) + " bytes can be read";
        if (readable < size && !m_keepPartial) {
            unreadable = true;
            return Fail(shortfall);
        }
        const std::int64_t n = std::min<std::int64_t>(size, a.GetNewFileSpace(i));
        // The folder is fresh and only this user's (made anew with mode 0700): nothing else can
        // stand at the name.
        BinaryFile out(path, BinaryFile::Mode::Create);
        if (!out.IsOpen()) return Fail("Cannot create " + Shown(path) + Reason());
        const auto advance = [this](std::int64_t bytes) { return m_progress.Advance(bytes); };
        const std::int64_t copied = CopyFileData(m_source, start, out, std::min(n, readable), advance);
        if (copied < 0) return Fail("Cannot write " + Shown(path) + Reason());
        if (copied < n && !WriteZeros(out, n - copied, advance)) return Fail("Cannot write " + Shown(path) + Reason());
        if (readable < size)
            warnings.push_back(shortfall + "; " + Shown(path) + " holds what can be read" +
                               (copied < n ? " and " + std::to_string(n - copied) + " zeros after it" : std::string()));
        StampDate(out, a.GetFileDate(i));
        return true;
    }

    const clsArchiveList& m_list;
    BinaryFile& m_source;
    Progress& m_progress;
    std::string m_work, m_folder;
    bool m_keepPartial;
};

// A working folder made beside `target` (CreateSideFolder), locked while in use and removed
// with everything in it unless it has been renamed into place. One a killed unpack left beside
// the same target goes when the next one begins.
class FolderBeside {
public:
    explicit FolderBeside(const std::string& target) : m_target(target), m_fd(CreateSideFolder(target, m_path)) {
        if (m_fd < 0) m_path.clear();
    }
    ~FolderBeside() {
        std::error_code ec;
        if (!m_path.empty()) fs::remove_all(m_path, ec);
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderBeside(const FolderBeside&) = delete;
    FolderBeside& operator=(const FolderBeside&) = delete;
    const std::string& Path() const { return m_path; }
    // Renames the folder over the target (which may be an empty folder), still locked, so that
    // no clean-up takes it for a killed unpack's on the way.
    bool Commit() {
        ::fchmod(m_fd, 0777 & ~CurrentUmask());
        if (::rename(m_path.c_str(), m_target.c_str()) != 0) return false;
        m_path.clear();
        return true;
    }

private:
    static mode_t CurrentUmask() {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
};

// ---- Packing -----------------------------------------------------------------------------

struct PackNode;

struct PackEntry {
    std::string path;      // the file or subfolder
    bool folder = false;
    std::int64_t length = 0;  // the file's length, or the packed nested archive's
    std::int64_t space = 0;
    std::uint32_t stored = 0;
    std::unique_ptr<PackNode> child;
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

    bool Plan(const std::string& folder, int depth, PackNode& node) {
        if (depth > kMaxNestingDepth) return Fail(folder + " is nested more than " + std::to_string(kMaxNestingDepth) + " levels deep");
        std::vector<ManifestEntry> manifest;
        bool haveManifest = false;
        if (!ReadManifest(folder, manifest, haveManifest)) return false;
        // What the folder holds besides the manifest: files and subfolders only.
        std::vector<std::pair<std::string, bool>> onDisk;  // name, is a folder
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name == kPackManifestName) continue;
            const fs::file_status st = it->symlink_status(ec);
            if (ec) break;
            if (!fs::is_regular_file(st) && !fs::is_directory(st))
                return Fail(Join(folder, name) + " is neither a file nor a folder (links are not followed)");
            onDisk.emplace_back(name, fs::is_directory(st));
        }
        if (ec) return Fail("Cannot read the folder " + folder + ": " + ec.message());

        if (!haveManifest) {
            std::sort(onDisk.begin(), onDisk.end(), [](const auto& a, const auto& b) { return NaturalLess(a.first, b.first); });
            for (const auto& [name, isFolder] : onDisk) {
                ManifestEntry e;
                e.file = name;
                e.folder = isFolder;
                if (!NameFromDisk(folder, e)) return false;
                manifest.push_back(std::move(e));
            }
        } else {
            std::set<std::string> listed;
            for (const ManifestEntry& e : manifest) {
                listed.insert(e.file);
                const std::string path = Join(folder, e.file);
                const fs::file_status st = fs::symlink_status(path, ec);
                if (e.folder ? !fs::is_directory(st) : !fs::is_regular_file(st))
                    return Fail(path + ", listed in the manifest, is not a " + (e.folder ? "folder" : "file"));
            }
            for (const auto& entry : onDisk)
                if (listed.count(entry.first) == 0)
                    return Fail(Join(folder, entry.first) + " is not in " + Join(folder, kPackManifestName) +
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
            e.path = Join(folder, m.file);
            e.folder = m.folder;
            if (e.folder) {
                e.child = std::make_unique<PackNode>();
                if (!Plan(e.path, depth + 1, *e.child)) return false;
                e.length = e.child->length;
            } else {
                ++files;
                e.length = static_cast<std::int64_t>(fs::file_size(e.path, ec));
                if (ec) return Fail("Cannot read " + e.path + ": " + ec.message());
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

    bool Write(const PackNode& node, std::int64_t base, BinaryFile& out, Progress& progress) {
        const auto advance = [&](std::int64_t bytes) { return progress.Advance(bytes); };
        const auto writeSlot = [&](std::int32_t i, std::int64_t slot) {
            const PackEntry& e = node.entries[static_cast<std::size_t>(i)];
            if (e.folder) return Write(*e.child, slot, out, progress) && advance(e.space - e.child->length);
            BinaryFile in(e.path, BinaryFile::Mode::Read);
            if (!in.IsOpen()) return Fail("Cannot read " + e.path + Reason());
            if (in.Length() != e.length) return Fail(e.path + " changed while it was packed");
            const std::int64_t copied = CopyFileData(in, 0, out, e.length, advance);
            if (copied < 0) return Fail("Cannot write the archive" + Reason());
            if (copied < e.length) return Fail(e.path + " changed while it was packed");
            return WriteZeros(out, e.space - e.length, advance) || Fail("Cannot write the archive" + Reason());
        };
        return WriteAfsLayout(out, base, node.layout, writeSlot, advance) || Fail("Cannot write the archive" + Reason());
    }

    bool Fail(const std::string& why) {
        if (error.empty()) error = why + ".";
        return false;
    }

private:
    bool ReadManifest(const std::string& folder, std::vector<ManifestEntry>& entries, bool& found) {
        const std::string path = Join(folder, kPackManifestName);
        std::error_code ec;
        found = fs::is_regular_file(fs::symlink_status(path, ec));
        if (!found) return true;
        BinaryFile file(path, BinaryFile::Mode::Read);
        const std::int64_t length = file.Length();
        // A manifest is a line per sub-file; anything far larger is not one.
        if (!file.IsOpen() || length < 0 || length > (64 << 20)) return Fail("Cannot read " + path);
        std::string text(static_cast<std::size_t>(length), '\0');
        if (!file.ReadAt(0, text.data(), length)) return Fail("Cannot read " + path);
        std::string why;
        if (!ParseManifest(text, entries, why)) return Fail(path + ", " + why);
        return true;
    }

    // The stored name of a file packed without a manifest is its own name in the code page,
    // which must fit the 32 bytes; its date is the file's modification time.
    bool NameFromDisk(const std::string& folder, ManifestEntry& e) {
        const std::string path = Join(folder, e.file);
        const Bytes name = TextToAnsi(e.file);
        if (AnsiToText(name) != e.file) return Fail("The name of " + path + " cannot be written in the code page " + AnsiCodePage());
        if (name.size() > kNameBytes) return Fail("The name of " + path + " is longer than the 32 bytes an archive stores");
        if (e.folder && !IsAfsName(e.file))
            return Fail("The folder " + path + " would become a nested archive, whose name must end in \".AFS\"");
        e.name = name;
        struct stat st {};
        std::tm local{};
        if (::stat(path.c_str(), &st) == 0 && ::localtime_r(&st.st_mtime, &local) != nullptr) {
            const int fields[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
            for (int f = 0; f < 6; ++f) e.date[f] = static_cast<std::int16_t>(fields[f]);
        }
        return true;
    }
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

NestJobOutcome Failed(std::string why) {
    NestJobOutcome outcome;
    outcome.ok = false;
    outcome.error = std::move(why);
    return outcome;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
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

NestJobOutcome UnpackNest(const clsArchiveList& list, const std::string& given, const NestProgress& report, bool bKeepPartial) {
    // "out/" names the folder "out", which is made beside it.
    std::string folder = given;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (fs::exists(st) && !(fs::is_directory(st) && fs::is_empty(folder, ec)))
        return Failed(folder + " already exists and is not an empty folder.");
    BinaryFile source;
    if (!list.OpenSource(source)) return Failed(kFailedToOpenAfs);
    FolderBeside work(folder);
    if (work.Path().empty()) return Failed("Cannot create a folder beside " + folder + Reason() + ".");

    Progress progress(report);
    Unpacker unpacker(list, source, progress, work.Path(), folder, bKeepPartial);
    progress.total = unpacker.DataBytes(0);
    if (!unpacker.Unpack(0, work.Path())) {
        NestJobOutcome failed = Failed(unpacker.error);
        failed.unreadable = unpacker.unreadable;
        return failed;
    }
    if (!work.Commit()) return Failed("Cannot rename the unpacked folder to " + folder + Reason() + ".");
    progress.Finish();
    NestJobOutcome outcome;
    outcome.warnings = unpacker.warnings;
    outcome.files = unpacker.files;
    return outcome;
}

NestJobOutcome PackFolder(const std::string& folder, const std::string& outPath, const NestProgress& report) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return Failed(folder + " is not a folder.");
    if (Inside(outPath, folder)) return Failed("The archive may not be written inside the folder it is packed from.");
    Packer packer;
    PackNode root;
    if (!packer.Plan(folder, 0, root)) return Failed(packer.error);
    if (FileExists(outPath) && packer.OutputIsAnInput(root, outPath)) return Failed(outPath + " is one of the files to pack.");

    ReplacingFile out(outPath);
    if (!out.IsOpen()) return Failed("Cannot create " + outPath + Reason() + ".");
    // Reserving the length at once spares the file system growing the file piece by piece.
    if (!ReserveForWriting(out.File(), root.length)) return Failed("Not enough room on the disk for " + outPath + ".");
    Progress progress(report);
    progress.total = root.length;
    const bool written = packer.Write(root, 0, out.File(), progress) && out.File().Length() == root.length;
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
