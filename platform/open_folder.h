// A folder opened once and looked through relative to itself: its entries are listed with their
// kind, length and date, and its files and subfolders opened by name, never through a link. A
// batch that reads thousands of files of one folder (a pack) then spares the system walking the
// whole path again for each, and a name swapped for a link between the look and the open is
// refused rather than followed.
#pragma once

#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/bytes.h"
#include "platform/file_times.h"

namespace vantrel {

// One entry of a folder as a single look saw it, a link itself rather than what it points to.
struct FolderEntry {
    std::string name;
    bool link = false;    // a symbolic link or another kind the system would follow
    FileStatus status;    // all false when the entry could not be looked at (gone meanwhile)
    bool read = false;    // `content` holds the whole file, as it was when looked at
    Bytes content;
};

// What a listing reads of the files it looks at: every regular file of at most `fileBytes`,
// while no more than `budget` bytes have been read in all (the listing takes what it reads
// off it). A file read while it is looked at costs no second open later.
struct SmallFileReads {
    std::int64_t fileBytes = 0;
    std::int64_t budget = 0;
};

class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The folder at `path` (as the user named it, a link to a folder included). False (with
    // LastFileError) when it is no folder or cannot be opened.
    bool Open(const std::string& path);
    // The subfolder `name` of `parent`; false when it is a link or no folder.
    bool OpenChild(const OpenFolder& parent, const std::string& name);
    bool IsOpen() const;
    // The system's descriptor of the folder, for names made relative to it (ReplacingFile); −1
    // where the system has none (Windows).
    int Descriptor() const;
    // The path it was opened by (a child's is its parent's joined with its name), for messages.
    const std::string& Path() const { return m_path; }

    // Every entry but "." and "..", in the system's order, small files read whole where
    // `reads` asks (and the system lets one open both tell a file's status and read it; where it
    // does not, none is read). False (with LastFileError) when the folder cannot be read.
    bool List(std::vector<FolderEntry>& entries, SmallFileReads* reads = nullptr) const;
    // Opens the file `name` for reading, refusing a link; false (with LastFileError) when it
    // cannot be opened. A folder opens but cannot be read.
    bool OpenFile(const std::string& name, BinaryFile& file) const;

private:
    std::string m_path;
    int m_fd = -1;
};

}  // namespace vantrel
