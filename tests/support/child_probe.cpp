// A program for the tests of starting programs: it tells what it was given and behaves as told.
//   child_probe echo ARG...   prints each argument as its length in bytes, ":" and the argument
//   child_probe fail N TEXT   prints TEXT on the error output and exits with N
//   child_probe flood N       prints N bytes on each output, a piece at a time on each in turn
//   child_probe sleep         waits a minute
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/program_arguments.h"

int main(int argc, char** argv) {
    vantrel::ProgramArguments arguments(argc, argv);
    char** args = arguments.Argv();
    const std::string mode = argc > 1 ? args[1] : "";
    if (mode == "echo") {
        for (int k = 2; k < argc; ++k) std::printf("%zu:%s", std::strlen(args[k]), args[k]);
        return 0;
    }
    if (mode == "fail" && argc == 4) {
        std::fputs(args[3], stderr);
        return std::atoi(args[2]);
    }
    if (mode == "flood" && argc == 3) {
        const std::string piece(1000, 'x');
        for (long left = std::atol(args[2]); left > 0; left -= static_cast<long>(piece.size())) {
            const std::size_t n = left < static_cast<long>(piece.size()) ? static_cast<std::size_t>(left) : piece.size();
            std::fwrite(piece.data(), 1, n, stdout);
            std::fwrite(piece.data(), 1, n, stderr);
        }
        return 0;
    }
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    return 2;
}
