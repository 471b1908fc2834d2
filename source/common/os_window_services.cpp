// The window services that use the common dialogs, the dialog boxes, fonts and printers.
#include "os_window.h"

#include "os_draw.h"
#include "os_dialog.h"
#include "os_event.h"
#include "os_font.h"

#include <shlobj.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kFilterUnits = 512;
const WCHAR kAllFiles[] = TEXT("\u3059\u3079\u3066\u306e\u30d5\u30a1\u30a4\u30eb(*.*)");

// Appends one filter pair; false when the filter buffer is full.
bool addFilter(WCHAR* filter, int* used, const WCHAR* label, const WCHAR* pattern) {
    const int a = (int)wcslen(label) + 1, b = (int)wcslen(pattern) + 1;
    if (*used + a + b + 1 > kFilterUnits) return false;
    memcpy(filter + *used, label, a * sizeof(WCHAR));
    memcpy(filter + *used + a, pattern, b * sizeof(WCHAR));
    *used += a + b;
    filter[*used] = 0;
    return true;
}

bool widen(const char* narrow, WCHAR* out, int units) {
    setlocale(LC_ALL, "Japanese");
    const size_t n = mbstowcs(out, narrow, units);
    if (n == (size_t)-1 || n >= (size_t)units) {
        out[0] = 0;
        return false;
    }
    return true;
}

void buildFilter(WCHAR* filter, const char* const* extensions, int count,
                 const WCHAR* labelFormat) {
    int used = 0;
    filter[0] = filter[1] = 0;
    for (int i = 0; i < count; ++i) {
        WCHAR e[64], label[160], pattern[80];
        if (!extensions[i] || !widen(extensions[i], e, 64)) continue;
        swprintf(label, 160, labelFormat, e, e);
        swprintf(pattern, 80, TEXT("*.%ls"), e);
        addFilter(filter, &used, label, pattern);
    }
    if (used == 0) addFilter(filter, &used, kAllFiles, TEXT("*.*"));
}

int CALLBACK folderStart(HWND browser, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// The record both file dialogs start from.
OPENFILENAMEW fileDialogRecord(HWND owner, LPCWSTR filter, LPWSTR buffer, int capacity,
                               LPCWSTR startFolder) {
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = capacity;
    ofn.lpstrInitialDir = startFolder;
    return ofn;
}

}  // namespace

int CosWinWin32::openFileDialog(LPWSTR buffer, int capacity, const char* extension,
                                LPCWSTR startFolder) {
    if (!buffer || capacity <= 0) return 0;
    WCHAR filter[kFilterUnits];
    buildFilter(filter, &extension, extension ? 1 : 0, TEXT("%ls (*.%ls)"));
    buffer[0] = 0;
    OPENFILENAMEW ofn = fileDialogRecord(hwnd, filter, buffer, capacity, startFolder);
    ofn.Flags = OFN_CREATEPROMPT | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileNameW(&ofn) ? 1 : 0;
}

int CosWinWin32::saveFileDialog(LPWSTR buffer, int capacity, LPCWSTR defaultName,
                                const char* extension1, const char* extension2,
                                LPCWSTR startFolder) {
    if (!buffer || capacity <= 0) return 0;
    WCHAR filter[kFilterUnits];
    const char* extensions[2] = {extension1, extension2};
    buildFilter(filter, extensions, extension1 ? (extension2 ? 2 : 1) : 0, TEXT("%ls(*.%ls)"));
    WCHAR defaultExtension[64] = {};
    if (extension1) widen(extension1, defaultExtension, 64);
    buffer[0] = 0;
    if (defaultName) {
        wcsncpy(buffer, defaultName, capacity - 1);
        buffer[capacity - 1] = 0;
    }
    OPENFILENAMEW ofn = fileDialogRecord(hwnd, filter, buffer, capacity, startFolder);
    ofn.lpstrDefExt = defaultExtension[0] ? defaultExtension : nullptr;
    // A new name must be accepted: ask before overwriting, and want only the folder to exist.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    return GetSaveFileNameW(&ofn) ? 1 : 0;
}

int CosWinWin32::folderDialog(LPWSTR buffer, int capacity, LPCWSTR startFolder) {
    if (!buffer || capacity <= 0) return 0;
    BROWSEINFOW info = {};
    info.hwndOwner = hwnd;
    info.lpfn = folderStart;
    info.lParam = (LPARAM)startFolder;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen) return 0;
    WCHAR path[MAX_PATH];
    const BOOL got = SHGetPathFromIDListW(chosen, path);
    CoTaskMemFree(chosen);
    if (!got || (int)wcslen(path) >= capacity) return 0;
    wcscpy(buffer, path);
    return 1;
}

int CosWinWin32::dialogBox(int kind, void* data) {
    static constexpr int templates[3] = {102, 103, 101};
    static constexpr int closedKinds[3] = {kEvMidiSettingClosed, kEvAudioSettingClosed,
                                           kEvCommentClosed};
    static constexpr DLGPROC procs[3] = {midiSettingProc, audioSettingProc, commentProc};
    if (kind < 0 || kind > 2 || !system) return 0;
    osDialogData = data;
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templates[kind]), hwnd, procs[kind],
                    0);
    osDialogData = nullptr;
    postWindowEvent(system, this, closedKinds[kind]);
    return 1;
}

CosFontWin32* CosWinWin32::createFont(LPCWSTR text, float size) {
    return new (std::nothrow) CosFontWin32(text, size, dc);
}

int CosWinWin32::deleteFont(CosFontWin32* font) {
    if (!font) return 0;
    delete font;
    return 1;
}

int CosWinWin32::printWindow() {
    const BITMAPINFO* info = nullptr;
    const uint32_t* bits = nullptr;
    if (!bitmapPrinter || !osWindowPicture(this, &info, &bits)) return 0;
    int w = fixedViewWidth, h = fixedViewHeight;
    if (classIndex == 1) {
        w = 1011;
        h = 837;
    } else {
        RECT client = {0, 0, 0, 0};
        GetClientRect(hwnd, &client);
        w = client.right;
        h = client.bottom;
    }
    return printBackBuffer(hwnd, info, bits, w, h) == 0 ? 1 : 0;
}

int CosWinWin32::printText(const char* text) {
    if (!textPrinter) return 0;
    return printTextDocument(hwnd, text) == 0 ? 1 : 0;
}
