// Writing a file so that it is never seen half-written: the new content goes into a fresh file
// beside the target, which replaces the target only when Commit succeeds. Until then (and
// whenever anything fails) the target stays exactly as it was; the file beside it is removed
// when the object goes away uncommitted. Where the target does not exist yet and the file
// system allows it, the new content goes into a file without a name in the target's folder,
// which takes the target's name at Commit: nothing is left behind even when the process is
// killed, and a folder of many new files is written with one name operation each.
#pragma once

#include <string>

#include "platform/binary_file.h"
#include "platform/open_folder.h"

namespace vantrel {

// Creates the side file a writer fills before renaming it over `target`, in the target's
// folder: ".NAME~afsvantrel-part-" and a random part of 12 letters and digits, NAME cut short
// where the whole would pass the file system's limit for a name, so that it fits whenever the
// target's name fits. No user picks such a name. It is created exclusively, never through a
// link, and it appears under its name only once locked; the lock lasts as long as the returned
// descriptor is open. With `clearAbandoned`, the side files and folders of the target whose
// writer died first go (RemoveAbandonedSideFiles), so a killed regeneration leaves its hundreds
// of megabytes only until the same target is written again. Returns the descriptor (open for
// reading and writing) and the path, or −1 (with LastFileError) when no side file can be made.
int CreateSideFile(const std::string& target, std::string& sidePath, bool clearAbandoned = true);

// Creates a working folder beside `target` the same way: ".NAME~afsvantrel-unpack-" and a
// random part, made anew with mode 0700 and locked while the returned descriptor (of the
// folder) is open. What killed writers of the target left first goes. −1 (with LastFileError)
// when none can be made.
int CreateSideFolder(const std::string& target, std::string& sidePath);

// Removes what killed writers of `target` left beside it: the side files and folders of
// exactly the two forms above, owned by this user and locked by nobody (a writer at work holds
// its lock; a killed one's lock went with it). A link, anyone else's file and every name of
// another form stay, so a user's own file is never removed.
void RemoveAbandonedSideFiles(const std::string& target);
// The same for every target in `folder`, for a batch that writes many files into it and looks
// once before it begins.
void RemoveAbandonedSideFilesIn(const std::string& folder);

// A working folder made beside `target` (CreateSideFolder), locked while in use and removed
// with everything in it unless it has been renamed into place. One a killed writer left beside
// the same target goes when the next one begins.
class SideFolder {
public:
    explicit SideFolder(const std::string& target);
    ~SideFolder();
    SideFolder(const SideFolder&) = delete;
    SideFolder& operator=(const SideFolder&) = delete;
    // Empty when no folder could be made (LastFileError says why).
    const std::string& Path() const { return m_path; }
    // Renames the folder over the target (which may be an empty folder), still locked, so that
    // no clean-up takes it for a killed writer's on the way. False (with LastFileError) when
    // the rename fails; the folder then goes with the object.
    bool Commit();

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
};

// A working copy beside `target`: a file a writer fills and reads back before it writes the
// result elsewhere. It is a side file of the target (CreateSideFile), so it never takes a name
// a user's file could have and is never written through a link; it stays locked while the
// object lives, so no clean-up takes it meanwhile, and it is removed when the object goes, but
// only while its name still stands for the file made here. A killed writer's copy is of the
// abandoned form, removed the next time the target is written.
class WorkingCopy {
public:
    explicit WorkingCopy(const std::string& target);
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // False (with LastFileError) when no side file could be made.
    bool IsOpen() const { return m_file.IsOpen(); }
    // The copy, open for reading and writing.
    BinaryFile& File() { return m_file; }
    const std::string& Path() const { return m_path; }

private:
    BinaryFile m_file;
    std::string m_path;
};

class ReplacingFile {
public:
    // What the caller knows of the target's folder. Fresh: it held nothing when the caller began
    // writing its files into it, each under a name of its own, so neither a file of the target's
    // name nor a side file left by a killed writer can be there, and the look for them is
    // skipped. Cleared: the caller has removed what killed writers left in the folder
    // (RemoveAbandonedSideFilesIn) before a batch, so it is not looked for again per file. Should
    // a file of the target's name appear meanwhile, it is still replaced only whole at Commit,
    // never written through.
    enum class Folder { Unknown, Cleared, Fresh };

    // Creates the file beside `target` (CreateSideFile). It carries the target's permission bits
    // when the target exists. `in`, when given, is the target's folder already open (a batch
    // writing many files into it): the file is then made and named relative to it.
    explicit ReplacingFile(std::string target, Folder folder = Folder::Unknown, const OpenFolder* in = nullptr);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool IsOpen() const { return m_file.IsOpen(); }
    // The file to write into (open for reading and writing).
    BinaryFile& File() { return m_file; }
    const std::string& TempPath() const { return m_tempPath; }
    const std::string& Target() const { return m_target; }

    // How Commit hands the content over. Flush waits until it is on the disk before the
    // rename, so that a crash right after never leaves an empty file under the target's name.
    // NoFlush leaves the writing-out to the system: for large files made from a source that
    // stays untouched (so they can be made again), where waiting for the disk costs seconds.
    enum class Sync { Flush, NoFlush };

    // Renames the content over the target (flushed first unless told otherwise). False (target
    // unchanged, the file beside it removed) when any step fails.
    bool Commit(Sync sync = Sync::Flush);
    // Removes the file beside the target; the target is left alone.
    void Discard();

private:
    std::string m_target;
    std::string m_tempPath;
    int m_folder = -1;  // the target's folder, open, when the caller gave it
    // Commit of a file without a name: linked under the target's name, or, when something took
    // that name meanwhile, copied into a side file that then replaces it.
    bool CommitUnnamed(Sync sync);

    BinaryFile m_file;
    bool m_unnamed = false;  // created without a name, given the target's at Commit
    bool m_done = false;
};

}  // namespace vantrel
