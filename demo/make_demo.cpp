// Writes the demo archive: a nest of synthetic archives with odd names, so that every window
// of the toolkit can be tried without the game's files.
#include <iostream>

#include "testkit/demo_content.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_demo_archive OUT.AFS\n";
        return 2;
    }
    if (!vantrel::testkit::WriteFile(argv[1], vantrel::testkit::DemoArchive())) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
