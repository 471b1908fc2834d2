// National-language support subset: the user's default locale.
#pragma once

#include <windef.h>

typedef DWORD LCID;
typedef WORD LANGID;

#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(l) ((WORD)(l)&0x3ff)
#define SUBLANGID(l) ((WORD)(l) >> 10)
#define LANGIDFROMLCID(l) ((WORD)(l))
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01

extern "C" {

// The locale of the user: from the LANG environment (language_TERRITORY), or what
// win32SimSetUserDefaultLCID set; 0x0409 when LANG names no known locale.
LCID WINAPI GetUserDefaultLCID(void);
// The user-interface language, from the same source (resource lookup follows it).
LANGID WINAPI GetUserDefaultUILanguage(void);

}  // extern "C"
