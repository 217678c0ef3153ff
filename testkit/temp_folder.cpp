#include "testkit/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <stdexcept>

#include "platform/environment.h"

namespace vantrel::testkit {

std::string TemporaryBase() {
    const char* base = std::getenv("TMPDIR");
    if (base != nullptr && *base != '\0') return base;
    std::error_code ec;
    std::string system = std::filesystem::temp_directory_path(ec).generic_string();
    while (system.size() > 1 && system.back() == '/') system.pop_back();
    return ec || system.empty() ? std::string("/tmp") : system;
}

std::string MakeUniqueFolder(const std::string& base, const std::string& prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex lock;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path;
        {
            const std::lock_guard<std::mutex> guard(lock);
            path = base + "/" + prefix + std::to_string(random());
        }
        std::error_code ec;
        if (std::filesystem::create_directory(path, ec)) {
            std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
            return path;
        }
    }
    throw std::runtime_error("no temporary folder can be made in " + base);
}

TempDir::TempDir() {
    const std::string tmpl = MakeUniqueFolder(TemporaryBase(), "vantrel-test-");
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ec);
}

TmpdirOverride::TmpdirOverride(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
        m_hadOld = true;
        m_old = old;
    }
    SetEnvironmentValue("TMPDIR", folder);
}

TmpdirOverride::~TmpdirOverride() {
    SetEnvironmentValue("TMPDIR", m_old, !m_hadOld);
}

std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream f(FsPath(path), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

Bytes ReadFile(const std::string& path) {
    // At once rather than byte by byte: the game folders' files run to megabytes.
    std::ifstream f(FsPath(path), std::ios::binary | std::ios::ate);
    if (!f) return {};
    const std::streamoff size = f.tellg();
    if (size <= 0) return {};
    Bytes bytes(static_cast<std::size_t>(size));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<std::size_t>(f.gcount()));
    return bytes;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(FsPath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(FsPath(folder))) names.push_back(Utf8Of(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vantrel::testkit
