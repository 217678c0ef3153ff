// A file that appears under its name only when it is complete: the data goes to a new file
// beside the destination, which replaces the destination in one rename when everything has
// been written. Until then an earlier file of that name stays as it was, and a file that is
// never committed is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary_file.h"

namespace mirelant {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the temporary file beside `path`. False (with Error()) when the folder does not
    // take a new file.
    bool Open(const std::string& path);
    // Appends bytes; false once any write has failed.
    bool Write(const void* data, std::size_t size);
    // Overwrites bytes already written (a header completed at the end).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Bytes written so far.
    std::uint64_t Size() const { return m_size; }
    // Flushes, closes and renames the file into place. False when any step failed; the
    // temporary file is then removed and the destination left as it was.
    bool Commit();
    // Removes the temporary file without touching the destination.
    void Discard();

    const std::string& Error() const { return m_error; }

private:
    bool FlushBuffer();
    bool Fail(const std::string& what);

    vantrel::BinaryFile m_file;
    std::string m_path, m_tempPath, m_error;
    std::vector<std::uint8_t> m_buffer;
    std::uint64_t m_size = 0;
    bool m_failed = false;
};

// True when both paths name one existing file (through links or different spellings).
bool IsSameExistingFile(const std::string& a, const std::string& b);

}  // namespace mirelant
