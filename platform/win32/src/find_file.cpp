// FindFirstFileW / FindNextFileW / FindClose: a folder listing taken at the first call,
// matched without case against the pattern's last component.
#include "win32_handles.h"
#include "win32_path.h"
#include "win32_text.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Lists the files in a folder whose names match a wildcard pattern. The first call splits the
// pattern at its last separator, reads the whole folder and stores the matching entries in an
// object behind the returned handle. Later calls only advance an index through that stored list,
// so files added or removed meanwhile do not alter the results. FindClose ends the search by
// removing the handle.
class Search final : public Win32KernelObject {
public:
    Search() : Win32KernelObject(Win32ObjectKind::Find) {}
    std::vector<WIN32_FIND_DATAW> found;
    size_t next = 0;
};

// Folds only a to z, so 0x61 becomes 0x41; other letters must match exactly.
char16_t fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

// '*' any run, '?' one character; "*.*" is everything, as on the platform.
bool matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*.*") pattern = u"*";
    // star is the last '*' seen and mark the name position where the text after it is tried. On a
    // mismatch the '*' takes one more character: "*ab" against "aab" fails at the second 'a',
    // restarts with mark = 1 and then matches.
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Only '*' may be left over: "a*" matches "a", but "a?" does not.
    return p == pattern.size();
}

// 11644473600 is the number of seconds from 1601 to 1970, so Unix time 0 becomes
// 116444736000000000. The low half comes first in FILETIME.
FILETIME fileTime(const timespec& t) {
    // 100 ns steps since 1601.
    const unsigned long long v =
        (static_cast<unsigned long long>(t.tv_sec) + 11644473600ull) * 10000000ull +
        static_cast<unsigned long long>(t.tv_nsec) / 100;
    return {static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

DWORD errorOf(int err) {
    switch (err) {
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_PATH_NOT_FOUND;
    }
}

bool entry(const std::string& folder, const char* hostName, WIN32_FIND_DATAW* out) {
    std::u16string name;
    // cFileName holds MAX_PATH units including the terminator, so longer names are left out of the
    // listing.
    if (!win32Utf8ToUtf16(hostName, &name) || name.size() >= MAX_PATH)
        return false;  // no Windows name for it
    struct stat st;
    const std::string full = folder + "/" + hostName;
    // stat follows a link; when its target is missing, lstat describes the link itself and the
    // entry still appears.
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) return false;
    *out = {};
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    out->dwFileAttributes = attributes;
    out->ftCreationTime = fileTime(st.st_ctim);
    out->ftLastAccessTime = fileTime(st.st_atim);
    out->ftLastWriteTime = fileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        // Split into two halves: 5 GiB, 0x140000000, gives high 1 and low 0x40000000. Folders keep
        // the zero size set above.
        const unsigned long long size = static_cast<unsigned long long>(st.st_size);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        out->nFileSizeLow = static_cast<DWORD>(size);
    }
    std::copy(name.begin(), name.end(), out->cFileName);
    out->cFileName[name.size()] = 0;
    return true;
}

}  // namespace

extern "C" {

HANDLE WINAPI FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data || !*pattern) {
        SetLastError(pattern && !*pattern ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string path(pattern);
    const size_t cut = path.find_last_of(u"\\/");
    // The separator stays with the folder, so "C:\*.txt" yields "C:\" and "*.txt" rather than a
    // bare drive.
    std::u16string folder = cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
    const std::u16string leaf = cut == std::u16string::npos ? path : path.substr(cut + 1);
    // Refuses a pattern relative to a drive's current folder, such as "C:*.txt".
    if (folder.empty() && leaf.size() >= 2 && leaf[1] == u':') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (leaf.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string host = folder.empty() ? "." : win32PathToHost(folder.c_str());
    if (host.empty()) return INVALID_HANDLE_VALUE;
    DIR* dir = opendir(host.c_str());
    if (!dir) {
        SetLastError(errorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<Search>();
    // "." and ".." are not filtered out, so "*" returns them when the folder lists them.
    while (dirent* d = readdir(dir)) {
        WIN32_FIND_DATAW e;
        if (!entry(host, d->d_name, &e)) continue;
        if (matches(leaf, e.cFileName)) search->found.push_back(e);
    }
    closedir(dir);
    // Without a match no handle is created, so the caller has nothing to close.
    if (search->found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->found[0];
    // Entry 0 has just been handed out, so FindNextFileW continues at 1.
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return win32HandleInsert(search);
}

BOOL WINAPI FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
    auto search = win32HandleLookupAs<Search>(handle, Win32ObjectKind::Find);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reaching the end leaves the handle open; further calls give the same error until FindClose.
    if (search->next >= search->found.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->found[search->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE handle) {
    // The typed lookup refuses handles of other kinds, such as events, before anything is removed.
    if (!win32HandleLookupAs<Search>(handle, Win32ObjectKind::Find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    win32HandleRemove(handle);
    return TRUE;
}

}  // extern "C"
