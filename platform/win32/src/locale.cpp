// GetUserDefaultLCID and the user-interface language from the host's LANG.
#include <windows.h>

#include "win32_sim.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>

namespace {

// 0 means no override, so LANG decides; setting it back to 0 removes an override.
std::atomic<LCID> simulatedLcid{0};

struct LocaleName {
    const char* name;  // "ll_TT" or "ll" for the language's main locale
    LCID lcid;
};

constexpr LocaleName kLocales[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"ja_JP", 0x0411}, {"de_DE", 0x0407}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"it_IT", 0x0410}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04},
    {"ko_KR", 0x0412}, {"ru_RU", 0x0419}, {"sv_SE", 0x041D}, {"fi_FI", 0x040B}, {"da_DK", 0x0406},
    {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"en", 0x0409},    {"ja", 0x0411},    {"de", 0x0407},
    {"fr", 0x040C},    {"es", 0x0C0A},    {"it", 0x0410},    {"nl", 0x0413},    {"pt", 0x0816},
    {"zh", 0x0804},    {"ko", 0x0412},    {"ru", 0x0419},    {"sv", 0x041D},
};

// For "de_LU.UTF-8" the first pass compares "de_LU" and finds nothing; the second compares "de"
// and gives 0x0407. Names without an entry, such as "C", end as 0x0409.
LCID lcidFromLang(const char* lang) {
    if (!lang || !lang[0]) return 0x0409;
    // "ja_JP.UTF-8@x" -> "ja_JP", then "ja".
    size_t n = strcspn(lang, ".@");
    for (int pass = 0; pass < 2; ++pass) {
        // The lengths must match as well: by prefix alone "zh" would stop at "zh_TW" and give
        // 0x0404 instead of 0x0804.
        for (const LocaleName& l : kLocales)
            if (strlen(l.name) == n && strncmp(l.name, lang, n) == 0) return l.lcid;
        n = strcspn(lang, "_.@");
    }
    return 0x0409;
}

}  // namespace

void win32SimSetUserDefaultLCID(uint32_t lcid) { simulatedLcid = lcid; }

extern "C" LCID WINAPI GetUserDefaultLCID(void) {
    // Loaded once, so the value tested is also the value returned when another thread changes it.
    if (LCID l = simulatedLcid.load()) return l;
    return lcidFromLang(getenv("LANG"));
}

// Follows the same override and LANG, and drops the sort bits of the LCID.
extern "C" LANGID WINAPI GetUserDefaultUILanguage(void) {
    return LANGIDFROMLCID(GetUserDefaultLCID());
}
