// The user's language code, from the user's default locale.
#pragma once

#include <windows.h>

struct LanguageEntry {
    const WCHAR* code;  // up to seven characters
    LCID lcid;
};

extern const LanguageEntry languageTable[126];

// The code of the user's locale (first match of the table), cached once found;
// "" without a match, and then looked up again on the next call.
LPCWSTR languageCode();
// Makes `code` the cached language code (start-up falls back to "en" this way);
// null forgets the cached code.
void languageCodeSet(LPCWSTR code);
