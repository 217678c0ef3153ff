/*
 * Matches names against wildcard patterns and looks through folders without regard to case.
 * Searches live in one table under a mutex, keyed by a number the caller holds, so that a search
 * can go on over several calls. FindMatchingFile opens and advances an entry, but reaching the
 * last name does not remove it: that takes FindEnd. MatchingNames runs that whole cycle and
 * DeleteFiles builds on it, while FindFileNoCase and FolderNames list the folder themselves and
 * leave the table alone.
 */
#include "platform/folder_search.h"

#include <cctype>
#include <map>
#include <mutex>

#include "platform/binary_file.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace vantrel {

namespace {

// The names as they stood when the search began, and the index of the next to test; later changes
// to the folder do not show.
struct Enumeration {
    std::vector<std::string> names;
    std::size_t next = 0;
};

std::mutex g_searchLock;
std::map<std::int64_t, Enumeration> g_searches;
// Starts at 1 because FindMatchingFile takes 0 and below as a request for a new search.
std::int64_t g_nextHandle = 1;

}  // namespace

namespace {

// The cast to unsigned char matters: tolower is undefined for the negative values a signed char
// gives for bytes above 127.
char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Whether `c` is in the set of a bracket expression that begins at `p` (just after "["), and
// where the expression ends (just after its "]"); npos when the "[" opens no set and stands for
// itself. "!" or "^" first turns the set over; "]" first belongs to it; "a-z" is a range.
std::size_t MatchSet(std::string_view pattern, std::size_t p, char c, bool& in) {
    const bool negated = p < pattern.size() && (pattern[p] == '!' || pattern[p] == '^');
    if (negated) ++p;
    bool found = false;
    for (bool first = true; p < pattern.size(); first = false) {
        char lo = pattern[p];
        if (lo == ']' && !first) {
            in = found != negated;
            return p + 1;
        }
        // A backslash makes the next character a plain member, so an escaped "]" does not end the
        // set.
        if (lo == '\\' && p + 1 < pattern.size()) lo = pattern[++p];
        char hi = lo;
        // A "-" right before the closing "]" is no range: "[a-]" holds "a" and "-".
        if (p + 2 < pattern.size() && pattern[p + 1] == '-' && pattern[p + 2] != ']') {
            hi = pattern[p + 2];
            p += 2;
        }
        ++p;
        const auto in_range = [&](char x) {
            return static_cast<unsigned char>(lo) <= static_cast<unsigned char>(x) &&
                   static_cast<unsigned char>(x) <= static_cast<unsigned char>(hi);
        };
        // The character is tried as given and in both cases, so "[A-Z]" takes "q" and "[a-z]"
        // takes "Q".
        if (in_range(c) || in_range(Folded(c)) || in_range(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))))
            found = true;
    }
    return std::string_view::npos;
}

}  // namespace

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    // Backtracking over the last "*" only: each later "*" takes over, so the work stays
    // proportional to the pattern's length times the name's.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            const char pc = pattern[p];
            if (pc == '*') {
                // The star takes nothing at first; these two remember where to resume if that
                // proves too short.
                starP = ++p;
                starN = n;
                continue;
            }
            if (pc == '?') {
                ++p;
                ++n;
                continue;
            }
            if (pc == '[') {
                bool in = false;
                const std::size_t end = MatchSet(pattern, p + 1, name[n], in);
                if (end != std::string_view::npos) {
                    if (in) {
                        p = end;
                        ++n;
                        continue;
                    }
                } else if (name[n] == '[') {
                    ++p;
                    ++n;
                    continue;
                }
            } else {
                const char lit = pc == '\\' && p + 1 < pattern.size() ? pattern[p + 1] : pc;
                if (Folded(lit) == Folded(name[n])) {
                    p += pc == '\\' && p + 1 < pattern.size() ? 2 : 1;
                    ++n;
                    continue;
                }
            }
        }
        // On a mismatch the last star takes one character more and the rest is tried again. With
        // "*.afs" and "a.b.afs" it grows from nothing to "a", "a." and then "a.b", where the rest
        // fits.
        if (starP == std::string::npos) return false;
        p = starP;
        n = ++starN;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string FindMatchingFile(std::int64_t& handle, const std::string& folder, const std::string& pattern) {
    std::lock_guard lock(g_searchLock);
    if (handle <= 0) {
        handle = g_nextHandle++;
        g_searches[handle] = Enumeration{ListFolder(WithSlash(folder)), 0};
    }
    auto it = g_searches.find(handle);
    // An ended or unknown handle gives empty text, just as a finished search does.
    if (it == g_searches.end()) return {};
    auto& e = it->second;
    while (e.next < e.names.size()) {
        const std::string& name = e.names[e.next++];
        // The whole pattern is matched without case, wildcards included ("DATA*.AFS").
        if (MatchesPattern(pattern, name)) return name;
    }
    return {};
}

// An unknown handle is no error. Setting it to -1 makes its next use start a new search.
void FindEnd(std::int64_t& handle) {
    std::lock_guard lock(g_searchLock);
    g_searches.erase(handle);
    handle = -1;
}

std::vector<std::string> MatchingNames(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::int64_t handle = 0;
    for (std::string name = FindMatchingFile(handle, folder, pattern); !name.empty();
         name = FindMatchingFile(handle, folder, pattern))
        names.push_back(std::move(name));
    FindEnd(handle);
    return names;
}

void DeleteFiles(const std::string& folder, const std::string& pattern) {
    // All names are gathered before the first deletion, so deleting cannot disturb the search.
    for (const std::string& name : MatchingNames(folder, pattern)) {
        const std::string path = WithSlash(folder) + name;
        if (!IsDirectory(path)) DeleteFileAt(path);
    }
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
    for (const auto& entry : ListFolder(WithSlash(folder)))
        if (EqualsNoCase(entry, name)) return WithSlash(folder) + entry;
    return {};
}

FolderNames::FolderNames(const std::string& folder) {
    for (auto& entry : ListFolder(WithSlash(folder))) {
        // try_emplace keeps the first spelling in sorted order and ignores later ones. It copies
        // the entry, so it must run before the move below.
        m_folded.try_emplace(FoldCase(entry), entry);
        m_exact.insert(std::move(entry));
    }
}

std::string FolderNames::Find(const std::string& name) const {
    if (m_exact.contains(name)) return name;
    const auto it = m_folded.find(FoldCase(name));
    return it == m_folded.end() ? std::string() : it->second;
}

}  // namespace vantrel
