// The shell's folder browser.
#pragma once

#include <windef.h>

// Lets the user choose a folder: SHBrowseForFolderW shows the dialog described by a BROWSEINFOW
// and returns an item list, SHGetPathFromIDListW turns that into a path, and CoTaskMemFree
// releases the list. A cancelled dialog returns NULL.
typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
// Sent to the dialog, typically on BFFM_INITIALIZED; wParam TRUE says that lParam is a path
// string, FALSE that it is an item list.
#define BFFM_SETSELECTIONW (WM_USER + 103)

typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    // Receives the chosen name, so it must point to at least MAX_PATH characters.
    LPWSTR pszDisplayName;
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *LPBROWSEINFOW;

extern "C" {
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi);
BOOL WINAPI SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
void WINAPI CoTaskMemFree(LPVOID pv);
}

#define SHBrowseForFolder SHBrowseForFolderW
#define BROWSEINFO BROWSEINFOW
