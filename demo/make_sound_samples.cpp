// Writes the folder of sample files for the SPF and CES tools: a pair for each, ready to import,
// so that each tool can be tried on its own folder without the game's files.
#include <filesystem>
#include <iostream>

#include "testkit/afs_builder.h"
#include "testkit/sound_tool_samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sound_samples FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const auto& file : vantrel::testkit::SoundToolSamples()) {
        const std::string path = (folder / file.sName).string();
        if (!vantrel::testkit::WriteFile(path, file.data)) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
