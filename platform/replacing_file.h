// Writing a file so that it is never seen half-written: the new content goes into a fresh file
// beside the target, which replaces the target only when Commit succeeds. Until then (and
// whenever anything fails) the target stays exactly as it was; the file beside it is removed
// when the object goes away uncommitted. Where the target does not exist yet and the file
// system allows it, the new content goes into a file without a name in the target's folder,
// which takes the target's name at Commit: nothing is left behind even when the process is
// killed, and a folder of many new files is written with one name operation per file.
#pragma once

#include <string>

#include "platform/binary_file.h"

namespace vantrel {

class ReplacingFile {
public:
    // Creates the file beside `target` (same folder, a name no other file has). It carries the
    // target's permission bits when the target exists.
    explicit ReplacingFile(std::string target);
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
    // Gives the file its side name (m_tempPath) beside the target; for an unnamed file.
    bool NameBesideTarget();

    BinaryFile m_file;
    bool m_unnamed = false;  // created without a name, given the target's at Commit
    bool m_done = false;
};

}  // namespace vantrel
