// Writes one synthetic game folder per edition, so that the game data editor and the game-data
// commands can be tried without the game's files.
#include <iostream>
#include <string>

#include "testkit/game_folder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_demo_games DEMO_FOLDER\n";
        return 2;
    }
    using namespace vantrel::testkit;
    for (int version = 0; version < 3; ++version) {
        const std::string folder = std::string(argv[1]) + "/" + kDemoGameFolders[static_cast<std::size_t>(version)];
        if (!WriteGameFolder(folder, BuildGameFiles(version))) {
            std::cerr << "cannot write " << folder << "\n";
            return 1;
        }
    }
    return 0;
}
