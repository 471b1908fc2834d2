// Shell folder subset: SHGetFolderPathW. The user's folders map to the XDG folders:
// local application data to $XDG_DATA_HOME (~/.local/share), application data to
// $XDG_CONFIG_HOME (~/.config), Documents to $XDG_DOCUMENTS_DIR (~/Documents).
#pragma once

#include <windef.h>

typedef LONG HRESULT;

#ifndef S_OK
#define S_OK ((HRESULT)0L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif

#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_FLAG_CREATE 0x8000

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

extern "C" {

// Fills pszPath (MAX_PATH units) with the folder as a Windows path, without a
// trailing separator, creating it when it is missing. E_INVALIDARG for other folders.
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

}  // extern "C"

#define SHGetFolderPath SHGetFolderPathW
