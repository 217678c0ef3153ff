/*
 * Reads a folder's entries for their names or just for whether there are any; "." and ".." never
 * count.
 */
#include "platform/folder_search.h"

#include <algorithm>
#include <dirent.h>

namespace vantrel {

std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}


bool FolderIsEmpty(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    // A folder that cannot be opened counts as not empty.
    if (dir == nullptr) return false;
    bool empty = true;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") {
            empty = false;
            // One real entry settles the answer.
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

}  // namespace vantrel
