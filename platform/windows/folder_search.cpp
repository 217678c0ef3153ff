/*
 * Lists a folder's names in order and tells whether a folder is empty. Both run the same walk over
 * the system's search and differ only in the callback, whose result decides whether the walk goes
 * on.
 */
#include "platform/folder_search.h"

#include <algorithm>

#include "platform/windows/win32.h"

namespace vantrel {

namespace {

// Calls `each` with every entry's name ("." and ".." aside) until it returns false; false when
// the folder cannot be read.
template <class Each>
bool EachEntry(const std::string& folder, Each each) {
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (pattern.back() != '/' && pattern.back() != '\\') pattern += '/';
    WIN32_FIND_DATAW data;
    const HANDLE h = ::FindFirstFileExW(win32::SystemPath(pattern + "*").c_str(), FindExInfoBasic, &data,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring_view name = data.cFileName;
        // In a do-while, continue still runs the condition, so the search moves on to the next
        // entry.
        if (name == L"." || name == L"..") continue;
        if (!each(win32::Utf8(name))) break;
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return true;
}

}  // namespace

// Sorted by UTF-8 bytes, not by locale. A folder that cannot be read gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    EachEntry(folder, [&](std::string name) {
        names.push_back(std::move(name));
        return true;
    });
    std::sort(names.begin(), names.end());
    return names;
}

bool FolderIsEmpty(const std::string& folder) {
    bool empty = true;
    // The assignment yields false, so the walk stops at the first entry; an unreadable folder
    // counts as not empty.
    return EachEntry(folder, [&](const std::string&) { return empty = false; }) && empty;
}

}  // namespace vantrel
