// The test kit's temporary folders and whole-file helpers: a fresh folder per test, removed with
// everything in it, and the code under test's private temporary folder pointed inside it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vantrel::testkit {

// A fresh folder under the build's temporary area, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points $TMPDIR at `folder` while it lives (and back at what it was after), so that the
// private temporary folder of the code under test lies inside the test's own folder.
class TmpdirOverride {
public:
    explicit TmpdirOverride(const std::string& folder);
    ~TmpdirOverride();
    TmpdirOverride(const TmpdirOverride&) = delete;
    TmpdirOverride& operator=(const TmpdirOverride&) = delete;

private:
    bool m_hadOld = false;
    std::string m_old;
};

// Makes a new folder `base`/`prefix` followed by a random part, and returns its path (with "/"
// between the parts); throws when none can be made.
std::string MakeUniqueFolder(const std::string& base, const std::string& prefix);
// The folder temporary files go to: $TMPDIR, else the system's.
std::string TemporaryBase();

// A UTF-8 path as the file system library takes it, and one it gives back as UTF-8 with "/"
// between the parts (a plain string there is the ANSI code page on Windows).
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
// The whole file as text (empty when it cannot be read).
std::string ReadText(const std::string& path);

// The names in a folder, sorted, so that a test can tell what a run left behind.
std::vector<std::string> NamesIn(const std::string& folder);

}  // namespace vantrel::testkit
