/*
 * Creates and removes the tests' temporary folders, redirects TMPDIR and reads or writes whole
 * files. TempDir picks its place from TMPDIR, so one made while a TmpdirOverride lives lies in the
 * override's folder. Overrides that overlap must end in reverse order, as each puts back the value
 * it found.
 */
#include "testkit/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace vantrel::testkit {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vantrel-test-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs this writable string.
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

TmpdirOverride::TmpdirOverride(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
        // Tells a variable that was set but empty from one that was not set.
        m_hadOld = true;
        m_old = old;
    }
    ::setenv("TMPDIR", folder.c_str(), 1);
}

TmpdirOverride::~TmpdirOverride() {
    if (m_hadOld) ::setenv("TMPDIR", m_old.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

Bytes ReadFile(const std::string& path) {
    // At once rather than byte by byte: the game folders' files run to megabytes.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return {};
    // The file was opened at its end, so the position is its size.
    const std::streamoff size = f.tellg();
    if (size <= 0) return {};
    Bytes bytes(static_cast<std::size_t>(size));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(bytes.data()), size);
    // Drops the tail if fewer bytes arrived than the size promised.
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    return bytes;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vantrel::testkit
