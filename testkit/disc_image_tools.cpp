/*
 * Runs the host's image programs and turns their printed listings into ListedFile entries. Both
 * listers keep files only, leave folders out, and sort by path, so their results can be compared
 * directly with ==. Since an empty list also stands for a failed program, a test should check that
 * it got entries. SetVolumeSectors works on the image bytes itself, without any program.
 */
#include "testkit/disc_image_tools.h"

#include <algorithm>
#include <sstream>

#include "platform/binary_file.h"
#include "testkit/host_system.h"

namespace vantrel::testkit {

namespace {

// The version goes first, since it hides the trailing dot: "README.;1" becomes "README." and then
// "README".
std::string PlainName(std::string name) {
    if (const auto semi = name.rfind(';'); semi != std::string::npos) name.erase(semi);
    if (name.size() > 1 && name.back() == '.') name.pop_back();
    return name;
}

std::vector<ListedFile> Sorted(std::vector<ListedFile> files) {
    std::sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) { return a.sPath < b.sPath; });
    return files;
}

}  // namespace

bool BuildDiscImageWith(ImageMaker maker, const std::string& sFolder, const std::string& sImageFile,
                        DiscImageOptions options, const std::vector<std::string>& extra) {
    std::vector<std::string> args;
    // With "-as mkisofs" xorriso takes mkisofs-style options, so -J, -R and the folder argument
    // below serve both programs.
    if (maker == ImageMaker::Xorriso)
        args = {"xorriso", "-as", "mkisofs", "-quiet", "-o", HostPath(sImageFile)};
    else
        args = {"genisoimage", "-quiet", "-o", HostPath(sImageFile)};
    if (options.bJoliet) args.push_back("-J");
    if (options.bRockRidge) args.push_back("-R");
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(HostPath(sFolder));
    return RunHostProgram(args);
}

std::vector<ListedFile> ListWithIsoinfo(const std::string& sImageFile, const std::string& sNames) {
    std::vector<std::string> args = {"isoinfo", "-l", "-i", HostPath(sImageFile)};
    // The default adds no argument at all; an empty string would reach isoinfo as an argument of
    // its own.
    if (!sNames.empty()) args.push_back(sNames);
    std::string sOut;
    if (!RunHostProgram(args, &sOut)) return {};
    std::vector<ListedFile> files;
    std::istringstream lines(sOut);
    std::string sFolder;
    for (std::string line; std::getline(lines, line);) {
        // The heading's path applies to the lines that follow, up to the next heading. It is
        // joined to the names without a separator, so it has to end in a slash.
        if (line.rfind("Directory listing of ", 0) == 0) {
            sFolder = line.substr(21);
            continue;
        }
        const auto open = line.find('['), close = line.find(']');
        // File lines begin with "-" in the permissions column; folders begin with "d" and are
        // dropped here along with blank lines.
        if (line.empty() || line[0] != '-' || open == std::string::npos || close == std::string::npos) continue;
        // The size is the fifth column before the bracket, and the sector is the first number
        // inside it: "[ 33 00]" gives 33.
        std::istringstream head(line.substr(0, open)), extent(line.substr(open + 1, close - open - 1));
        std::string perms, links, uid, gid;
        ListedFile f;
        head >> perms >> links >> uid >> gid >> f.lSize;
        extent >> f.lSector;
        std::string name = line.substr(close + 1);
        name.erase(0, name.find_first_not_of(' '));
        while (!name.empty() && name.back() == ' ') name.pop_back();
        f.sPath = sFolder + PlainName(name);
        files.push_back(f);
    }
    return Sorted(files);
}

std::vector<ListedFile> ListWithXorriso(const std::string& sImageFile) {
    std::string sOut;
    if (!RunHostProgram({"xorriso", "-indev", HostPath(sImageFile), "-find", "/", "-exec", "report_lba"}, &sOut)) return {};
    std::vector<ListedFile> files;
    std::istringstream lines(sOut);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("File data lba:", 0) != 0) continue;
        // "File data lba:  0 ,       33 ,        3 ,     5000 , '/A.BIN'"
        std::istringstream fields(line.substr(14));
        // The extent number and block count are read only to reach the fields behind them, so each
        // extent line becomes an entry of its own.
        long long xt = 0, blocks = 0;
        char comma = 0;
        ListedFile f;
        fields >> xt >> comma >> f.lSector >> comma >> blocks >> comma >> f.lSize >> comma;
        const auto first = line.find('\''), last = line.rfind('\'');
        if (first == std::string::npos || last <= first) continue;
        f.sPath = line.substr(first + 1, last - first - 1);
        files.push_back(f);
    }
    return Sorted(files);
}

bool SetVolumeSectors(const std::string& sImageFile, std::uint32_t nSectors) {
    BinaryFile file(sImageFile, BinaryFile::Mode::Write);
    std::uint8_t both[8];
    for (int i = 0; i < 4; ++i) both[i] = both[7 - i] = static_cast<std::uint8_t>(nSectors >> (8 * i));
    // Descriptors start at sector 16 and end with type 255. Types 1 (primary) and 2
    // (supplementary, as used by Joliet) hold the size at byte 80; others are passed over. Without
    // an end mark before sector 80 the result is false, though earlier descriptors may already be
    // changed.
    for (std::int64_t sector = 16; sector < 80; ++sector) {
        std::uint8_t type = 0;
        if (!file.ReadAt(sector * 2048, &type, 1)) return false;
        if (type == 255) return true;
        if ((type == 1 || type == 2) && !file.WriteAt(sector * 2048 + 80, both, 8)) return false;
    }
    return false;
}

}  // namespace vantrel::testkit
