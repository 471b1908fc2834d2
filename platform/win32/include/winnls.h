// National-language support subset: the user's default locale.
#pragma once

#include <windef.h>

typedef DWORD LCID;
typedef WORD LANGID;

extern "C" {

// The locale of the user: from the LANG environment (language_TERRITORY), or what
// win32SimSetUserDefaultLCID set; 0x0409 when LANG names no known locale.
LCID WINAPI GetUserDefaultLCID(void);

}  // extern "C"
