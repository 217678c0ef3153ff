#include "workbench/nest_unpack.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <system_error>

#include "archive/afs_file.h"
#include "archive/afs_layout.h"
#include "platform/ansi_text.h"
#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/file_times.h"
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

// The file's modification time becomes the sub-file's stored date (taken as local time, as a
// pack without manifest reads it back), so that file managers show the game's dates.
void StampDate(BinaryFile& file, const std::optional<DateTimeParts>& date) {
    if (!date) return;
    // Sub-files of one archive mostly share their dates: the last conversion is kept, sparing
    // the system's look at its time zone for each.
    thread_local std::optional<DateTimeParts> lastDate;
    thread_local std::time_t lastWhen = -1;
    const auto same = [](const DateTimeParts& a, const DateTimeParts& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
               a.second == b.second;
    };
    if (!lastDate || !same(*lastDate, *date)) {
        std::tm t{};
        t.tm_year = date->year - 1900;
        t.tm_mon = date->month - 1;
        t.tm_mday = date->day;
        t.tm_hour = date->hour;
        t.tm_min = date->minute;
        t.tm_sec = date->second;
        t.tm_isdst = -1;
        lastWhen = std::mktime(&t);
        lastDate = date;
    }
    if (lastWhen == static_cast<std::time_t>(-1)) return;
    SetModifiedTime(file, lastWhen);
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
        : m_list(list), m_source(source), m_sourceLength(source.Length()), m_progress(progress), m_work(std::move(work)), m_folder(std::move(folder)), m_keepPartial(keepPartial) {}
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
                if (!CreateFolder(path)) return Fail("Cannot create the folder " + Shown(path) + Reason());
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
        const std::int64_t readable = std::clamp<std::int64_t>(m_sourceLength - start, 0, size);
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
    std::int64_t m_sourceLength;  // as the unpack began
    Progress& m_progress;
    std::string m_work, m_folder;
    bool m_keepPartial;
};

}  // namespace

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
    SideFolder work(folder);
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

}  // namespace vantrel
