// Common dialogs, the folder browser and global memory. On the headless desktop every
// dialog takes its answer from the test-control script; one without an answer counts
// as unscripted (see win32SimUnscripted).
#include "win32_path.h"
#include "win32_print.h"

#include <win32_sim.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <deque>
#include <mutex>

namespace {

// One scripted answer for any of the dialogs; path has a meaning for files and folders, landscape
// for printing.
struct Answer {
    Win32SimDialogKind kind;
    bool ok;
    std::u16string path;
    bool landscape;
};

struct Dialogs {
    std::mutex lock;
    std::deque<Answer> answers;
    Win32SimFileDialogCall last = {};
};

// Never destroyed, so the queue stays valid for calls made while the program ends.
Dialogs& dialogs() {
    static Dialogs* d = new Dialogs;
    return *d;
}

bool takeAnswer(Win32SimDialogKind kind, Answer* out) {
    Dialogs& d = dialogs();
    std::lock_guard<std::mutex> guard(d.lock);
    // Takes the oldest answer of the kind and leaves the others in their order: with Save then
    // Open queued, an open dialog takes the second and the Save answer waits.
    for (auto it = d.answers.begin(); it != d.answers.end(); ++it)
        if (it->kind == kind) {
            *out = *it;
            d.answers.erase(it);
            return true;
        }
    return false;
}

bool hostExists(const std::u16string& path, bool wantFolder) {
    const std::string host = win32PathToHost(path.c_str());
    struct stat st;
    // A path that gives no host path counts as missing.
    if (host.empty() || stat(host.c_str(), &st) != 0) return false;
    return wantFolder ? S_ISDIR(st.st_mode) : true;
}

std::u16string folderOf(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    // The separator stays on the folder. A bare name gives an empty folder, which the path check
    // in fileDialog lets pass.
    return cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
}

BOOL fileDialog(LPOPENFILENAMEW ofn, Win32SimDialogKind kind) {
    Dialogs& d = dialogs();
    // Refused before an answer is taken, so a bad call does not use up the script.
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW) || !ofn->lpstrFile ||
        ofn->nMaxFile == 0) {
        return FALSE;
    }
    Win32SimFileDialogCall call = {kind,
                                   ofn->Flags,
                                   {},
                                   ofn->lpstrDefExt ? ofn->lpstrDefExt : u"",
                                   ofn->lpstrInitialDir ? ofn->lpstrInitialDir : u"",
                                   ofn->lpstrFile};
    // The filter is a run of zero-terminated strings closed by an empty one; each step skips a
    // string and its zero.
    for (const WCHAR* f = ofn->lpstrFilter; f && *f; f += std::char_traits<char16_t>::length(f) + 1)
        call.filter.push_back(f);
    // Recorded before any answer is looked for, so a cancelled or unscripted dialog can be
    // inspected too.
    d.last = call;
    for (;;) {
        Answer a;
        // Each pass uses up one answer. If the flags refuse all that are queued, the dialog ends
        // as unscripted.
        if (!takeAnswer(kind, &a)) {
            win32SimUnscripted(kind == Win32SimDialogKind::Open ? "GetOpenFileNameW"
                                                                : "GetSaveFileNameW");
            return FALSE;
        }
        if (!a.ok) return FALSE;
        std::u16string path = a.path;
        // The dialog refuses names the flags rule out and stays open for another answer.
        if ((ofn->Flags & OFN_FILEMUSTEXIST) && !hostExists(path, false)) continue;
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !folderOf(path).empty() &&
            !hostExists(folderOf(path), true))
            continue;
        const size_t dot = path.find_last_of(u'.');
        const size_t slash = path.find_last_of(u"\\/");
        // A dot counts as an extension only after the last separator: in "Z:\a.b\song" the dot is
        // at 4 and the separator at 6, so "wav" is added and gives "Z:\a.b\song.wav".
        if (ofn->lpstrDefExt && *ofn->lpstrDefExt &&
            (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)))
            path += u"." + std::u16string(ofn->lpstrDefExt);
        if (path.size() + 1 > ofn->nMaxFile) {
            // The name does not fit the caller's buffer.
            return FALSE;
        }
        std::copy(path.begin(), path.end(), ofn->lpstrFile);
        ofn->lpstrFile[path.size()] = 0;
        // The separator found earlier still holds, as the extension was added at the end. For
        // "Z:\a.b\song.wav" the name starts at 7 and the extension at 12; a name without a dot
        // gives the path's length.
        const size_t name = slash == std::u16string::npos ? 0 : slash + 1;
        ofn->nFileOffset = static_cast<WORD>(name);
        const size_t ext = path.find_last_of(u'.');
        ofn->nFileExtension =
            static_cast<WORD>(ext == std::u16string::npos || ext < name ? path.size() : ext + 1);
        return TRUE;
    }
}

// What a folder identifier points to here: just the chosen path.
struct Pidl {
    std::u16string path;
};

}  // namespace

extern "C" {

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn) {
    return fileDialog(ofn, Win32SimDialogKind::Open);
}
BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn) {
    return fileDialog(ofn, Win32SimDialogKind::Save);
}

BOOL WINAPI PrintDlgW(LPPRINTDLGW pd) {
    if (!pd || pd->lStructSize != sizeof(PRINTDLGW)) {
        return FALSE;
    }
    Answer a;
    if (!takeAnswer(Win32SimDialogKind::Print, &a)) {
        win32SimUnscripted("PrintDlgW");
        return FALSE;
    }
    if (!a.ok) return FALSE;
    // Both blocks are zero-filled and belong to the caller, who releases them with GlobalFree.
    pd->hDevMode = GlobalAlloc(GHND, 64);
    pd->hDevNames = GlobalAlloc(GHND, 64);
    pd->hDC = (pd->Flags & PD_RETURNDC) ? win32PrintCreateDc(a.landscape) : nullptr;
    return TRUE;
}

PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW bi) {
    if (!bi) return nullptr;
    // Runs before an answer is looked for, so the callback is called even when the dialog is
    // cancelled or unscripted.
    if (bi->lpfn) bi->lpfn(bi->hwndOwner, BFFM_INITIALIZED, 0, bi->lParam);
    Answer a;
    if (!takeAnswer(Win32SimDialogKind::Folder, &a)) {
        win32SimUnscripted("SHBrowseForFolderW");
        return nullptr;
    }
    if (!a.ok) return nullptr;
    // The caller owns the result and releases it with CoTaskMemFree.
    auto* p = new Pidl{a.path};
    if (bi->pszDisplayName) {
        const size_t cut = a.path.find_last_of(u'\\');
        std::u16string name = cut == std::u16string::npos ? a.path : a.path.substr(cut + 1);
        // Cut to 259 units so that the zero fits the MAX_PATH units of the display name.
        name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
        std::copy(name.begin(), name.end(), bi->pszDisplayName);
        bi->pszDisplayName[name.size()] = 0;
    }
    return reinterpret_cast<PIDLIST_ABSOLUTE>(p);
}

// The buffer holds MAX_PATH units, as the platform assumes.
BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR out) {
    const Pidl* p = reinterpret_cast<const Pidl*>(pidl);
    // A path of MAX_PATH units or more is refused, not cut, because the zero would not fit.
    if (!p || !out || p->path.size() >= MAX_PATH) return FALSE;
    std::copy(p->path.begin(), p->path.end(), out);
    out[p->path.size()] = 0;
    return TRUE;
}

// Deletes a Pidl, so the pointer must be one from SHBrowseForFolderW, or null.
void WINAPI CoTaskMemFree(LPVOID pv) { delete reinterpret_cast<Pidl*>(pv); }

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    // Zero bytes become one, so a null result means only that memory ran out.
    void* p = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL h) {
    free(h);
    return nullptr;
}

// A handle is the block's address itself, so locking hands it back and unlocking has nothing to
// undo.
LPVOID WINAPI GlobalLock(HGLOBAL h) { return h; }
BOOL WINAPI GlobalUnlock(HGLOBAL h) { return h ? TRUE : FALSE; }

}  // extern "C"

void win32SimScriptFileDialog(Win32SimDialogKind kind, bool ok, const std::u16string& path) {
    Dialogs& d = dialogs();
    std::lock_guard<std::mutex> guard(d.lock);
    // Answers of all kinds share one queue; takeAnswer sorts them out by kind.
    d.answers.push_back({kind, ok, path, false});
}

void win32SimScriptPrintDialog(bool ok, bool landscape) {
    Dialogs& d = dialogs();
    std::lock_guard<std::mutex> guard(d.lock);
    d.answers.push_back({Win32SimDialogKind::Print, ok, u"", landscape});
}

Win32SimFileDialogCall win32SimLastFileDialog() { return dialogs().last; }
