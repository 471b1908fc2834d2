/*
 * Saves, loads and names the current patch. The commands split a path into shared buffers, refuse
 * a bad name before touching any file, then pass bytes to settingFileRead or settingFileWrite,
 * which convert between paramImageCurrent and a fixed-size little-endian record. Two cells take a
 * detour through shadow variables, so the file holds their shadow values even if the live image
 * differs. Both commands finish by setting the title from the last split name and clearing
 * patchModified. The dialogs at the end only yield paths.
 */
#include "patch_file.h"

#include "app_main.h"
#include "app_windows.h"
#include "user_settings.h"

#include "lang_strings.h"
#include "link_manager.h"
#include "link_send.h"
#include "ruk_file.h"

#include <string.h>

WCHAR documentTitle[kPathUnits] = TEXT("Untitle");
int patchModified = 0;
int32_t monoSwShadow = 0;
int32_t tone1FilterModeShadow = 0;

namespace {

const int kCellMonoSw = 6;
const int kCellTone1FilterMode = 46;
// Version 4 files hold these cells at ten times the current scale; settingFileRead divides them on
// the way in.
const int kKeyFollowCells[3] = {50, 97, 144};

const int kStringCannotRead = 62;
const int kStringReadOnly = 67;
const int kStringBadName = 70;

// Shared by open, load and save: each splits its own path before it reads the parts, so nothing
// here outlives the next command.
WCHAR splitDrive[kPathUnits], splitDir[kPathUnits], splitName[kPathUnits], splitExt[kPathUnits];

void box(LPCWSTR text) { appWindowMessageBox(appDialogParent(), text, 0); }

}  // namespace

int settingFileWrite(const ParamImage* image, FILE* file) {
    if (!file || !image) return 0;
    uint8_t out[kPatchFileBytes];
    // Four bytes are copied, so the tag ends in the literal's zero byte.
    memcpy(out, "k3e", 4);
    putLe32(out + 4, (uint32_t)kPatchVersion);
    for (int i = 0; i < kParamCells; ++i) putLe32(out + 8 + 4 * i, (uint32_t)image->cells[i]);
    // The shadows go in after the loop, over the cells just stored: cell 6 lands at byte 32 and
    // cell 46 at byte 192. Written before the loop, they would be lost.
    putLe32(out + 8 + 4 * kCellMonoSw, (uint32_t)monoSwShadow);
    putLe32(out + 8 + 4 * kCellTone1FilterMode, (uint32_t)tone1FilterModeShadow);
    fwrite(out, 1, sizeof out, file);
    return 0;
}

// Every check comes before the first write to the image, and callers rely on that: a refused file
// leaves the current patch as it was. Bytes past kPatchFileBytes are ignored.
int settingFileRead(ParamImage* image, const uint8_t* data, uint32_t size) {
    if (!image || !data || size < kPatchFileBytes) return -1;
    if (memcmp(data, "k3e", 3) != 0) return -1;  // the fourth byte does not count
    int32_t version = (int32_t)le32(data + 4);
    // Compared as signed, so a stored 0xFFFFFFFF is -1 and is refused. Versions above 5 pass and
    // are read as version 5.
    if (version < 4) return -1;
    for (int i = 0; i < kParamCells; ++i) image->cells[i] = (int32_t)le32(data + 8 + 4 * i);
    // Integer division drops the remainder: a version 4 value of 105 becomes 10.
    if (version < 5)
        for (int cell : kKeyFollowCells) image->cells[cell] /= 10;
    monoSwShadow = image->cells[kCellMonoSw];
    tone1FilterModeShadow = image->cells[kCellTone1FilterMode];
    return 0;
}

int appLoadSettingFile(LPCWSTR path) {
    // The title comes from the name, so a name that does not split is refused
    // before anything changes.
    if (rukPathSplit(splitDrive, splitDir, splitName, splitExt, path) != 0) {
        box(getString(kStringBadName));
        return -2;
    }
    // Each return after this line calls appSetBaseFolder, the failing ones included.
    baseFolder[0] = 0;
    rukNode* node = rukNodeOpenFile(TEXT("rb"), path);
    rukFile* f = rukNodeFile(node);
    // The file is decoded straight into the live image, which works because settingFileRead
    // changes nothing when it refuses.
    if (!f || settingFileRead(&paramImageCurrent, f->data, f->size) != 0) {
        box(getString(kStringCannotRead));
        rukNodeCloseFile(node);
        appSetBaseFolder();
        return -2;
    }
    sendPatchImage(&paramImageCurrent, 0);
    appRequests.synthRefreshRequest = 1;
    // rukStripExtension and appSetDocumentTitle take no path but work on the last split, so the
    // path is split again right before them.
    rukPathSplit(splitDrive, splitDir, splitName, splitExt, path);
    rukStripExtension(TEXT(".k3e"));
    appSetDocumentTitle();
    // Cleared after sendPatchImage, since sending a change is what marks the patch modified.
    patchModified = 0;
    appRequests.synthTitleRequest = 1;
    appSetBaseFolder();
    rukNodeCloseFile(node);
    appRequests.synthReloadRequest = 1;
    return 0;
}

int appOpenSettingFile() {
    WCHAR chosen[kPathUnits];
    if (!appOpenFileDialog(chosen, "k3e", appDialogParent())) return -1;
    if (rukPathSplit(splitDrive, splitDir, splitName, splitExt, chosen) != 0) {
        box(getString(kStringBadName));
        return -2;
    }
    // Room for four parts of up to kPathUnits units each.
    WCHAR joined[kPathUnits * 4];
    swprintf(joined, kPathUnits * 4, TEXT("%ls%ls%ls%ls"), splitDrive, splitDir, splitName,
             splitExt);
    return appLoadSettingFile(joined);
}

int appSaveSettingFile() {
    WCHAR chosen[kPathUnits];
    if (!appSaveFileDialog(chosen, documentTitle, "k3e", nullptr, appDialogParent())) return -1;
    return appSaveSettingFileAs(chosen);
}

int appSaveSettingFileAs(LPCWSTR chosen) {
    baseFolder[0] = 0;
    // A name the splitter refuses would leave every part empty and write
    // ".k3e" into the current folder: refuse it instead.
    if (rukPathSplit(splitDrive, splitDir, splitName, splitExt, chosen) != 0 || !splitName[0]) {
        box(getString(kStringBadName));
        appSetBaseFolder();
        return -2;
    }
    // Stripped here and added back below, so both "again" and "again.k3e" end up as "again.k3e".
    rukStripExtension(TEXT(".k3e"));
    WCHAR path[kPathUnits * 4];
    if (swprintf(path, kPathUnits * 4, TEXT("%ls%ls%ls.%ls"), splitDrive, splitDir, splitName,
                 TEXT("k3e")) < 0 ||
        wcslen(path) >= (size_t)kPathUnits) {
        box(getString(kStringBadName));
        appSetBaseFolder();
        return -2;
    }
    // Zero means that the file is read-only.
    if (rukFileIsReadOnly(path) == 0) {
        WCHAR text[kPathUnits + 2 * kStringUnits];
        swprintf(text, kPathUnits + 2 * kStringUnits, TEXT("%ls.%ls\n%ls"), splitName, TEXT("k3e"),
                 getString(kStringReadOnly));
        box(text);
        appSetBaseFolder();
        return -2;
    }
    rukNode* node = rukNodeOpenFile(TEXT("wb"), path);
    if (!node) {
        appSetBaseFolder();
        return -2;
    }
    settingFileWrite(&paramImageCurrent, rukNodeFile(node)->stream);
    // Reached only once the file is open, so a failed save keeps the old title and modified mark.
    appSetDocumentTitle();
    patchModified = 0;
    appRequests.synthTitleRequest = 1;
    appSetBaseFolder();
    rukNodeCloseFile(node);
    return 0;
}

namespace {
LPCWSTR startFolder() {
    // rukFolderExists answers 0 for a folder that exists.
    if (userSettings.lastFolder[0] && rukFolderExists(userSettings.lastFolder) == 0)
        return userSettings.lastFolder;
    return appDocumentsFolder();
}
}  // namespace

int appOpenFileDialog(LPWSTR buffer, const char* extension, sWin* window) {
    return appWindowOpenFileDialog(window, buffer, kPathUnits, extension, startFolder());
}

int appSaveFileDialog(LPWSTR buffer, LPCWSTR defaultName, const char* extension,
                      const char* extension2, sWin* window) {
    return appWindowSaveFileDialog(window, buffer, kPathUnits,
                                   defaultName && defaultName[0] ? defaultName : TEXT("Untitle"),
                                   extension, extension2, startFolder());
}

LPCWSTR appFolderDialog(LPWSTR buffer) {
    if (!appWindowFolderDialog(appDialogParent(), buffer, kPathUnits, startFolder()))
        return nullptr;
    // Reduced to its folder: the whole path when it has a folder part.
    WCHAR drive[kPathUnits], dir[kPathUnits], name[kPathUnits], ext[kPathUnits];
    if (rukPathSplit(drive, dir, name, ext, buffer) != 0) return nullptr;
    // Without a closing backslash the last folder would count as a file name: "Z:\a\b" splits into
    // "\a\" and "b". With one added, "b" moves into the folder part and survives the rejoining
    // below.
    if (dir[0] || (name[0] && !ext[0])) {
        size_t n = wcslen(buffer);
        if (n + 1 >= (size_t)kPathUnits) return nullptr;
        buffer[n] = '\\';
        buffer[n + 1] = 0;
        if (rukPathSplit(drive, dir, name, ext, buffer) != 0) return nullptr;
    }
    swprintf(buffer, kPathUnits, TEXT("%ls%ls"), drive, dir);
    return buffer;
}

void appSetDocumentTitle() {
    LPCWSTR name = rukLastSplitName();
    if (!name) return;
    wcsncpy(documentTitle, name, kPathUnits - 1);
    // wcsncpy leaves no terminator when the name fills the whole count.
    documentTitle[kPathUnits - 1] = 0;
}

void appDocumentTitleText(LPWSTR destination, int capacity) {
    if (!destination || capacity <= 0) return;
    // An empty title is tested first, so a modified patch without a title gives "" and not " *".
    if (!documentTitle[0])
        destination[0] = 0;
    else if (patchModified)
        swprintf(destination, (size_t)capacity, TEXT("%ls *"), documentTitle);
    else
        swprintf(destination, (size_t)capacity, TEXT("%ls"), documentTitle);
}
