// The ways of copying a large file on Windows, timed: the buffer copy of CopyFileData at block
// sizes of 1, 4, 8 and 16 MiB (1 MiB being the one it uses), CopyFileData itself, and the
// system's whole-file copy CopyFileExW, which fits only where a whole file becomes a new file.
//   copy_ways FOLDER [MIB] [ROUNDS]   a file of MIB MiB (256) copied ROUNDS times (5) each way;
//                                     prints the median MiB/s of each way
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_copy.h"
#include "platform/program_arguments.h"
#include "platform/windows/win32.h"

using namespace vantrel;

namespace {

bool BlockCopy(const std::string& from, const std::string& to, std::int64_t block) {
    BinaryFile in(from, BinaryFile::Mode::Read), out(to, BinaryFile::Mode::Create);
    if (!in.IsOpen() || !out.IsOpen()) return false;
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(block));
    for (;;) {
        const std::int64_t got = in.Read(buffer.get(), block);
        if (got <= 0) return got == 0;
        if (out.Write(buffer.get(), got) != got) return false;
    }
}

bool LibraryCopy(const std::string& from, const std::string& to) {
    BinaryFile in(from, BinaryFile::Mode::Read), out(to, BinaryFile::Mode::Create);
    return in.IsOpen() && out.IsOpen() && CopyFileData(in, 0, out, in.Length()) == in.Length();
}

bool SystemCopy(const std::string& from, const std::string& to) {
    return ::CopyFileExW(win32::SystemPath(from).c_str(), win32::SystemPath(to).c_str(), nullptr, nullptr, nullptr, 0) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    ProgramArguments arguments(argc, argv);
    char** args = arguments.Argv();
    if (argc < 2) {
        std::fprintf(stderr, "usage: copy_ways FOLDER [MIB] [ROUNDS]\n");
        return 2;
    }
    const std::string folder = args[1];
    const std::int64_t mib = argc > 2 ? std::atoll(args[2]) : 256;
    const int rounds = argc > 3 ? std::atoi(args[3]) : 5;
    const std::string source = folder + "/copy-ways-source.bin", target = folder + "/copy-ways-target.bin";
    {
        BinaryFile out(source, BinaryFile::Mode::Create);
        std::vector<unsigned char> piece(1 << 20);
        for (std::size_t k = 0; k < piece.size(); ++k) piece[k] = static_cast<unsigned char>(k * 2654435761u >> 13);
        for (std::int64_t k = 0; k < mib; ++k)
            if (out.Write(piece.data(), static_cast<std::int64_t>(piece.size())) != static_cast<std::int64_t>(piece.size())) return 1;
    }
    struct Way {
        const char* name;
        std::function<bool()> copy;
    };
    const std::vector<Way> ways = {
        {"buffer 1 MiB", [&] { return BlockCopy(source, target, 1 << 20); }},
        {"buffer 4 MiB", [&] { return BlockCopy(source, target, 4 << 20); }},
        {"buffer 8 MiB", [&] { return BlockCopy(source, target, 8 << 20); }},
        {"buffer 16 MiB", [&] { return BlockCopy(source, target, 16 << 20); }},
        {"CopyFileData", [&] { return LibraryCopy(source, target); }},
        {"CopyFileExW", [&] { return SystemCopy(source, target); }},
    };
    std::printf("%lld MiB, median of %d rounds\n", static_cast<long long>(mib), rounds);
    // Round by round, each way in turn, so that a slow moment of the machine falls on all alike.
    std::vector<std::vector<double>> seconds(ways.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < ways.size(); ++w) {
            DeleteFileAt(target);
            const auto begun = std::chrono::steady_clock::now();
            if (!ways[w].copy() || FileLength(target) != mib << 20) {
                std::fprintf(stderr, "%s failed\n", ways[w].name);
                return 1;
            }
            seconds[w].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count());
        }
    }
    for (std::size_t w = 0; w < ways.size(); ++w) {
        std::sort(seconds[w].begin(), seconds[w].end());
        const double median = seconds[w][seconds[w].size() / 2];
        std::printf("%-14s %8.0f MiB/s\n", ways[w].name, static_cast<double>(mib) / median);
    }
    DeleteFileAt(target);
    DeleteFileAt(source);
    return 0;
}
