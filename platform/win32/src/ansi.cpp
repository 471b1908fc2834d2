// The narrow forms over the wide calls (UTF-8 as the multibyte code page), WinExec
// (recorded) and the system folder.
#include <win32_ansi.h>
#include <win32_sim_exec.h>
#include <windows.h>

#include "win32_path.h"
#include "win32_text.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

std::string win32ModuleHostPath(HMODULE module);

namespace {

// False for null as well as for text that does not convert, so callers that allow null test for it
// before they call this.
bool widen(LPCSTR s, std::u16string* out) { return s && win32Utf8ToUtf16(s, out); }

// Copies text (with its zero) into a narrow buffer of `size`; the Get*Directory rule:
// the length on success, the size needed (with the zero) when it does not fit.
UINT copyOut(const std::string& text, LPSTR buffer, UINT size) {
    // The size counts the zero: a text of 3 bytes needs 4, and a buffer of 3 stays untouched while
    // the answer is 4. A null buffer asks for the size in the same way.
    if (text.size() + 1 > size || !buffer) return static_cast<UINT>(text.size() + 1);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

// One lock guards the recorded calls, the answer of WinExec and the folder override. An empty
// systemDir means that no override is set.
struct ExecState {
    std::mutex lock;
    std::vector<Win32SimExec> calls;
    unsigned result = 33;
    std::string systemDir;
};
// Built on first use and never destroyed, so it stays usable while the program's other statics are
// torn down.
ExecState& exec() {
    static auto* s = new ExecState;
    return *s;
}

std::string programFolder() {
    char buf[4096];
    // readlink writes no terminating zero, so the text is built from the returned count.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return "/";
    std::string p(buf, static_cast<size_t>(n));
    const size_t slash = p.rfind('/');
    // A program directly under the root has its only slash at 0, where substr would give an empty
    // folder.
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::string systemFolderWindows() {
    std::string host;
    {
        // The lock covers only the copy; the environment lookup and the path conversion run
        // outside it.
        std::lock_guard<std::mutex> g(exec().lock);
        host = exec().systemDir;
    }
    if (host.empty()) {
        // Read anew on each call without an override; an empty variable counts as unset.
        const char* env = getenv("KZ_WIN32_SYSTEM_DIR");
        host = env && *env ? env : programFolder();
    }
    std::string out;
    win32Utf16ToUtf8(win32PathFromHost(host), &out);
    return out;
}

}  // namespace

std::vector<Win32SimExec> win32SimExecCalls() {
    std::lock_guard<std::mutex> g(exec().lock);
    return exec().calls;
}
void win32SimExecReset(unsigned result) {
    std::lock_guard<std::mutex> g(exec().lock);
    exec().calls.clear();
    exec().result = result;
}
void win32SimSetSystemDirectory(const std::string& hostPath) {
    std::lock_guard<std::mutex> g(exec().lock);
    exec().systemDir = hostPath;
}

extern "C" {

LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR sub, DWORD options, REGSAM sam, PHKEY result) {
    std::u16string w;
    // A null subkey is allowed here and passed on as null; only text that fails to convert is
    // refused.
    if (sub && !widen(sub, &w)) return ERROR_INVALID_PARAMETER;
    return RegOpenKeyExW(hKey, sub ? w.c_str() : nullptr, options, sam, result);
}

LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR sub, DWORD reserved, LPSTR, DWORD options,
                               REGSAM sam, const LPSECURITY_ATTRIBUTES sa, PHKEY result,
                               LPDWORD disposition) {
    std::u16string w;
    // Unlike opening, creating needs a subkey, so null is refused too. The class argument is
    // ignored and goes on as null.
    if (!widen(sub, &w)) return ERROR_INVALID_PARAMETER;
    return RegCreateKeyExW(hKey, w.c_str(), reserved, nullptr, options, sam, sa, result,
                           disposition);
}

LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR name, LPDWORD reserved, LPDWORD lpType,
                                LPBYTE data, LPDWORD cbData) {
    std::u16string w;
    if (name && !widen(name, &w)) return ERROR_INVALID_PARAMETER;
    if (data && !cbData) return ERROR_INVALID_PARAMETER;
    DWORD type = 0, size = 0;
    // The first query learns type and size, the second fetches the bytes into a buffer of our own.
    // The caller's buffer cannot serve, as the narrow length is known only after the conversion.
    LSTATUS st =
        RegQueryValueExW(hKey, name ? w.c_str() : nullptr, reserved, &type, nullptr, &size);
    if (st != ERROR_SUCCESS) return st;
    std::vector<BYTE> raw(size);
    st = RegQueryValueExW(hKey, name ? w.c_str() : nullptr, reserved, &type, raw.data(), &size);
    if (st != ERROR_SUCCESS) return st;
    raw.resize(size);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Stored wide, as the platform keeps every text value; handed out narrow.
        std::u16string text(reinterpret_cast<const char16_t*>(raw.data()), raw.size() / 2);
        std::string narrow;
        if (!win32Utf16ToUtf8(text, &narrow)) return ERROR_INVALID_DATA;
        // A stored zero is converted along with the text. "é" with its zero is 4 bytes wide and
        // becomes 3 narrow ones (two for the letter, one for the zero); that is the size reported.
        raw.assign(narrow.begin(), narrow.end());
    }
    // The type is handed out before the size check, so a caller told ERROR_MORE_DATA has it
    // already.
    if (lpType) *lpType = type;
    if (!cbData) return ERROR_SUCCESS;
    const DWORD need = static_cast<DWORD>(raw.size());
    // Too small a buffer gets nothing but the size needed. With null data the call falls through
    // and reports the size as a success.
    if (data && *cbData < need) {
        *cbData = need;
        return ERROR_MORE_DATA;
    }
    if (data && need) memcpy(data, raw.data(), need);
    *cbData = need;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD cbData) {
    std::u16string w;
    if (name && !widen(name, &w)) return ERROR_INVALID_PARAMETER;
    if (!data && cbData) return ERROR_INVALID_PARAMETER;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string text;
        // cbData counts bytes, with the zero if the caller included it, and the zero is converted
        // too: "KZ" with its zero is 3 bytes here and 6 bytes in the wide call.
        if (!win32Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), cbData), &text))
            return ERROR_INVALID_PARAMETER;
        return RegSetValueExW(hKey, name ? w.c_str() : nullptr, reserved, type,
                              reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<DWORD>(text.size() * sizeof(char16_t)));
    }
    return RegSetValueExW(hKey, name ? w.c_str() : nullptr, reserved, type, data, cbData);
}

LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR sub) {
    std::u16string w;
    if (!widen(sub, &w)) return ERROR_INVALID_PARAMETER;
    return RegDeleteKeyW(hKey, w.c_str());
}

LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD index, LPSTR name, LPDWORD cchName, LPDWORD reserved,
                             LPSTR, LPDWORD cchClass, PFILETIME lastWrite) {
    if (!name || !cchName) return ERROR_INVALID_PARAMETER;
    // Registry key names have at most 255 characters, so 256 units hold the name and its zero.
    WCHAR wide[256];
    DWORD wideCount = 256;
    LSTATUS st =
        RegEnumKeyExW(hKey, index, wide, &wideCount, reserved, nullptr, nullptr, lastWrite);
    if (cchClass) *cchClass = 0;
    if (st != ERROR_SUCCESS) return st;
    std::string narrow;
    if (!win32Utf16ToUtf8(std::u16string_view(wide, wideCount), &narrow)) return ERROR_INVALID_DATA;
    // The count must leave room for the zero: a name of 4 bytes needs 5. On success the count
    // handed back leaves the zero out.
    if (narrow.size() >= *cchName) return ERROR_MORE_DATA;
    memcpy(name, narrow.c_str(), narrow.size() + 1);
    *cchName = static_cast<DWORD>(narrow.size());
    return ERROR_SUCCESS;
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                          DWORD disposition, DWORD flags, HANDLE templateFile) {
    std::u16string w;
    if (!widen(name, &w)) {
        // File calls report through the last error, not through the result as the registry calls
        // do.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(w.c_str(), access, share, sa, disposition, flags, templateFile);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    std::string text;
    if (module) {
        // A given module is looked up by its host path, which is then turned into the Windows
        // form; null goes through the wide call for the program itself.
        const std::string host = win32ModuleHostPath(module);
        if (host.empty()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        win32Utf16ToUtf8(win32PathFromHost(host), &text);
    } else {
        WCHAR wide[4096];
        const DWORD n = GetModuleFileNameW(NULL, wide, 4096);
        if (n == 0 || n >= 4096) return 0;
        win32Utf16ToUtf8(std::u16string_view(wide, n), &text);
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < size) {
        memcpy(buffer, text.c_str(), text.size() + 1);
        return static_cast<DWORD>(text.size());
    }
    // A name that does not fit is cut and still ends in a zero: 10 bytes into a buffer of 8 gives
    // 7 bytes and the zero, and the answer is 8, the buffer's size.
    memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return copyOut(systemFolderWindows(), buffer, size);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type) {
    std::u16string t, c;
    // Text that does not convert is shown as empty, so the box still appears and still takes its
    // scripted answer; null stays null.
    if (text && !widen(text, &t)) t.clear();
    if (caption && !widen(caption, &c)) c.clear();
    return MessageBoxW(hWnd, text ? t.c_str() : nullptr, caption ? c.c_str() : nullptr, type);
}

UINT WINAPI WinExec(LPCSTR cmdLine, UINT show) {
    // A null command line is not recorded and answers 0, which callers read as a failure since
    // success is above 31.
    if (!cmdLine) return 0;
    std::lock_guard<std::mutex> g(exec().lock);
    exec().calls.push_back(Win32SimExec{cmdLine, show});
    return exec().result;
}

}  // extern "C"
