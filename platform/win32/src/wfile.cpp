// _wfopen, _wmkdir, _wremove and GetFileAttributesW over the host file system.
#include <windows.h>

#include "win32_path.h"
#include "win32_text.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// The run time's mode letters are the host's, plus "t" (text, the default) and
// "S"/"R"/"T"/"D"/"N" hints, which mean nothing here. Anything else is refused.
bool hostMode(const WCHAR* mode, std::string* out) {
    out->clear();
    if (!mode || !mode[0]) return false;
    if (mode[0] != u'r' && mode[0] != u'w' && mode[0] != u'a') return false;
    for (const WCHAR* m = mode; *m; ++m) {
        switch (*m) {
        case u'r':
        case u'w':
        case u'a':
            if (m != mode) return false;
            out->push_back(static_cast<char>(*m));
            break;
        case u'+':
        case u'b': out->push_back(static_cast<char>(*m)); break;
        case u't':
        case u'S':
        case u'R':
        case u'T':
        case u'D':
        case u'N': break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

FILE* _wfopen(const WCHAR* filename, const WCHAR* mode) {
    std::string m;
    if (!filename || !hostMode(mode, &m)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string host = win32PathToHost(filename);
    if (host.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // A folder opens for reading on the host; the platform refuses it.
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EACCES;
        return nullptr;
    }
    return fopen(host.c_str(), m.c_str());
}

int _wmkdir(const WCHAR* dirname) {
    if (!dirname) {
        errno = EINVAL;
        return -1;
    }
    const std::string host = win32PathToHost(dirname);
    if (host.empty()) {
        errno = ENOENT;
        return -1;
    }
    return mkdir(host.c_str(), 0777);
}

int _wremove(const WCHAR* filename) {
    if (!filename) {
        errno = EINVAL;
        return -1;
    }
    const std::string host = win32PathToHost(filename);
    if (host.empty()) {
        errno = ENOENT;
        return -1;
    }
    return unlink(host.c_str());
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::string host = win32PathToHost(lpFileName);
    if (host.empty()) return INVALID_FILE_ATTRIBUTES;  // error already set
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT   ? ERROR_FILE_NOT_FOUND
                     : errno == EACCES ? ERROR_ACCESS_DENIED
                                       : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Root may write anything, so access() cannot tell: the mode bits decide.
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0)
        attributes = S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_NORMAL;
    return attributes;
}
