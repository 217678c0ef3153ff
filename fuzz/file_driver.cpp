// Runs a fuzz target's function over files, as libFuzzer runs it over a corpus, in builds
// without libFuzzer (the ordinary test build): the empty input first, then every file named and
// every file below every folder named, in name order, each as one input. "-max_len=N" cuts each
// input to its first N bytes as libFuzzer does; other libFuzzer flags are ignored, and a path
// that does not exist is skipped (a target may have no kept inputs yet). A broken rule aborts
// the run, which fails the test; otherwise it prints how many inputs ran.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> Inputs(const std::vector<fs::path>& named) {
    std::vector<fs::path> files;
    for (const fs::path& p : named) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            files.push_back(p);
        } else if (fs::is_directory(p, ec)) {
            std::vector<fs::path> found;
            for (const auto& e : fs::recursive_directory_iterator(p, ec))
                if (e.is_regular_file(ec)) found.push_back(e.path());
            std::sort(found.begin(), found.end());
            files.insert(files.end(), found.begin(), found.end());
        }
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t maxLen = 0;  // no cut
    std::vector<fs::path> named;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-max_len=")) maxLen = std::strtoull(argv[i] + 9, nullptr, 10);
        else if (!arg.starts_with("-")) named.emplace_back(arg);
    }
    static const std::uint8_t kNone = 0;
    LLVMFuzzerTestOneInput(&kNone, 0);
    std::size_t count = 1;
    for (const fs::path& file : Inputs(named)) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (maxLen != 0 && bytes.size() > maxLen) bytes.resize(maxLen);
        std::fprintf(stderr, "running %s (%zu bytes)\n", file.c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        ++count;
    }
    std::fprintf(stderr, "%zu inputs ran\n", count);
    return 0;
}
