/*
 * Carries out the action-list file commands, from the path chosen in a dialog to the file. Saves
 * and exports pass through buildPath, which splits the path into the shared buffers drive, dir,
 * name and ext and joins it again with the wanted extension. Those buffers hold just the last
 * split, so a step that reads them must come after it and before the next one. Opening a list only
 * queues its path for loading.
 */
#include "alist_commands.h"

#include "alist_file.h"
#include "alist_replay.h"
#include "alist_text.h"
#include "app_main.h"
#include "app_windows.h"
#include "patch_file.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "ruk_file.h"

namespace {

const int kStringUnsavedList = 60;
const int kStringQuestion = 61;
const int kStringNoList = 63;
const int kStringReadOnly = 67;
const int kStringCannotWrite = 69;
const int kStringBadName = 70;

WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];

sWin* parent(int fromWindow) { return fromWindow ? appMessageParent() : appDialogParent(); }

int box(int fromWindow, LPCWSTR text, int type) {
    return appWindowMessageBox(parent(fromWindow), text, type);
}

LPCWSTR listName(const sAlist* doc) { return doc->fileName[0] ? doc->fileName : TEXT("Untitle"); }

// Splits the chosen path and builds drive, folder, name and the extension;
// false (after a box) for a name the splitter refuses, which would otherwise
// leave every part empty and name a file in the current folder.
bool buildPath(LPCWSTR chosen, LPCWSTR cut, LPCWSTR extension, int fromWindow, WCHAR* path) {
    if (rukPathSplit(drive, dir, name, ext, chosen) != 0 || !name[0]) {
        box(fromWindow, getString(kStringBadName), 0);
        return false;
    }
    rukStripExtension(cut);
    // The extension comes without its dot and takes the place of the one in ext, which is not used
    // here. A negative result means that the joined path does not fit in kPathUnits.
    if (swprintf(path, kPathUnits, TEXT("%ls%ls%ls.%ls"), drive, dir, name, extension) < 0) {
        box(fromWindow, getString(kStringBadName), 0);
        return false;
    }
    return true;
}

// Must follow buildPath, because the message takes the file's name from the shared buffer. A
// result of 0 from rukFileIsReadOnly is the read-only case.
bool refuseReadOnly(LPCWSTR path, LPCWSTR extension, int fromWindow) {
    if (rukFileIsReadOnly(path) != 0) return false;
    WCHAR text[kPathUnits + 2 * kStringUnits];
    swprintf(text, kPathUnits + 2 * kStringUnits, TEXT("%ls.%ls\n%ls"), name, extension,
             getString(kStringReadOnly));
    box(fromWindow, text, 0);
    return true;
}

// The ".k3a" save shared by the save command and the new-list question: the
// read-only and open checks come first, and a write that fails is told, so that
// the list keeps its modified mark and its name.
int writeK3a(sAlist* doc, LPCWSTR chosen, int fromWindow) {
    WCHAR path[kPathUnits];
    if (!buildPath(chosen, TEXT(".k3a"), TEXT("k3a"), fromWindow, path)) return -2;
    if (refuseReadOnly(path, TEXT("k3a"), fromWindow)) return -2;
    rukNode* node = rukNodeOpenFile(TEXT("wb"), path);
    // A failed open and a failed write end in the same box; the recent-file entry and the
    // refreshes below are reached only after alistWriteFile has answered 0.
    if (!node || alistWriteFile(doc, rukNodeFile(node)) != 0) {
        rukNodeCloseFile(node);
        box(fromWindow, getString(kStringCannotWrite), 0);
        return -2;
    }
    appAddRecentFile(path);
    naviRefresh();
    appNotifyActionListFile();
    rukNodeCloseFile(node);
    return 0;
}

int writeText(sAlist* doc, LPCWSTR path) {
    rukNode* node = rukNodeOpenFile(TEXT("w"), path);
    if (!node) return -2;
    alistWriteText(rukNodeFile(node), doc);
    rukNodeCloseFile(node);
    return 0;
}

// Keeps baseFolder empty from its construction; the destructor calls appSetBaseFolder on every way
// out of the scope, early returns included.
struct BaseFolderAside {
    BaseFolderAside() { baseFolder[0] = 0; }
    ~BaseFolderAside() { appSetBaseFolder(); }
};

}  // namespace

int appOpenActionList() {
    WCHAR chosen[kPathUnits];
    if (!appOpenFileDialog(chosen, "k3a", appDialogParent())) return -1;
    if (rukPathSplit(drive, dir, name, ext, chosen) != 0) {
        box(0, getString(kStringBadName), 0);
        return -2;
    }
    // Room for four parts of up to kPathUnits units each, so the joined path is not cut.
    WCHAR joined[kPathUnits * 4];
    swprintf(joined, kPathUnits * 4, TEXT("%ls%ls%ls%ls"), drive, dir, name, ext);
    appQueueActionListLoad(joined);
    return 0;
}

int appSaveActionList(int fromWindow) {
    if (!alistCurrentDoc) {
        box(fromWindow, getString(kStringNoList), 0);
        return -1;
    }
    WCHAR chosen[kPathUnits];
    if (!appSaveFileDialog(chosen, listName(alistCurrentDoc), "k3a", "txt", parent(fromWindow)))
        return -1;
    int r = appSaveActionListAs(chosen, fromWindow);
    if (fromWindow) alistRefresh();
    return r;
}

int appSaveActionListAs(LPCWSTR chosen, int fromWindow) {
    sAlist* doc = alistCurrentDoc;
    if (!doc) return -1;
    BaseFolderAside aside;
    // Only the window's command treats a ".txt" name as a text export; otherwise it is saved as
    // ".k3a". A path that does not split also goes on to writeK3a, where buildPath splits it again
    // and shows the box.
    if (fromWindow && rukPathSplit(drive, dir, name, ext, chosen) == 0 &&
        wcscmp(ext, TEXT(".txt")) == 0) {
        WCHAR path[kPathUnits];
        if (!buildPath(chosen, TEXT(".txt"), TEXT("txt"), fromWindow, path)) return -2;
        return writeText(doc, path);
    }
    return writeK3a(doc, chosen, fromWindow);
}

int appExportActionListText(int fromWindow) {
    if (!alistCurrentDoc) {
        box(fromWindow, getString(kStringNoList), 0);
        return -1;
    }
    WCHAR chosen[kPathUnits];
    if (!appSaveFileDialog(chosen, listName(alistCurrentDoc), "txt", fromWindow ? "k3a" : nullptr,
                           parent(fromWindow)))
        return -1;
    return appExportActionListTextAs(chosen);
}

int appExportActionListTextAs(LPCWSTR chosen) {
    sAlist* doc = alistCurrentDoc;
    if (!doc) return -1;
    BaseFolderAside aside;
    WCHAR path[kPathUnits];
    if (!buildPath(chosen, TEXT(".txt"), TEXT("txt"), 0, path)) return -2;
    // A read-only target gives -1, whereas a bad name or a file that cannot be opened gives -2.
    if (refuseReadOnly(path, TEXT("txt"), 0)) return -1;
    return writeText(doc, path);
}

int appNewActionList(int boxType) {
    sAlist* doc = alistCurrentDoc;
    if (doc && doc->modified) {
        WCHAR text[4 * kStringUnits + kPathUnits];
        swprintf(text, sizeof text / sizeof text[0], TEXT("%ls\"%ls\""),
                 getString(kStringUnsavedList), listName(doc));
        wcscat(text, getString(kStringQuestion));  // getString's buffer holds one string at a time
        int answer = appWindowMessageBox(appMessageParent(), text, boxType);
        // Answer 2 saves first, 3 goes on without saving and 4 returns -1; any other answer
        // returns 0 and keeps the current list.
        if (answer == 2) {
            WCHAR chosen[kPathUnits];
            if (!appSaveFileDialog(chosen, listName(doc), "k3a", "txt", appMessageParent()))
                return -1;
            BaseFolderAside aside;
            if (writeK3a(doc, chosen, 1) != 0) return -1;  // not saved: the list stays
        } else if (answer == 4) {
            return -1;
        } else if (answer != 3) {
            return 0;
        }
    }
    // Reached with no list, an unmodified one, a finished save or answer 3.
    alistSetCurrent(alistNew());
    return 0;
}
