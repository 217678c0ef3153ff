#include "testkit/udf_reader.h"

#include <cdio/udf.h>

#include <algorithm>

namespace vantrel::testkit {

namespace {

// Reads the folder `dir` (the reader frees it when it reaches the end) and its subfolders.
void ReadFolder(udf_dirent_t* dir, const std::string& sPath, std::vector<std::pair<ListedFile, Bytes>>& files) {
    while (udf_readdir(dir)) {
        if (dir->b_parent) continue;
        const std::string sChild = sPath + "/" + udf_get_filename(dir);
        if (udf_is_dir(dir)) {
            if (udf_dirent_t* sub = udf_opendir(dir)) ReadFolder(sub, sChild, files);
            continue;
        }
        ListedFile f;
        f.sPath = sChild;
        f.lSize = static_cast<std::int64_t>(udf_get_file_length(dir));
        std::uint32_t nStart = 0, nEnd = 0;
        if (f.lSize > 0 && udf_get_lba(&dir->fe, &nStart, &nEnd)) f.lSector = std::int64_t(dir->i_part_start) + nStart;
        const std::size_t nBlocks = static_cast<std::size_t>((f.lSize + 2047) / 2048);
        Bytes bytes(nBlocks * 2048);
        const ssize_t nRead = nBlocks ? udf_read_block(dir, bytes.data(), nBlocks) : 0;
        bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(0, std::min<ssize_t>(nRead, f.lSize))));
        files.emplace_back(f, std::move(bytes));
    }
}

}  // namespace

std::vector<std::pair<ListedFile, Bytes>> ReadWithLibudf(const std::string& sImageFile) {
    std::vector<std::pair<ListedFile, Bytes>> files;
    udf_t* udf = udf_open(sImageFile.c_str());
    if (!udf) return files;
    if (udf_dirent_t* root = udf_get_root(udf, true, 0)) ReadFolder(root, "", files);
    udf_close(udf);
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first.sPath < b.first.sPath; });
    return files;
}

}  // namespace vantrel::testkit
