/*
 * Maps the user's Windows locale identifier to a short language code by a linear search of a fixed
 * table. The code found is kept in one static buffer, which languageCodeSet can also fill or
 * invalidate, and a flag tells whether that buffer holds an answer. While the flag is set the
 * system is not asked again, so a later change of locale shows up after languageCodeSet(nullptr).
 */
#include "os_language.h"

#include <stdio.h>

// The search goes by lcid, so one code may stand in several rows ("en" has 0x0800, 0x0009 and
// 0x2409). The extern declaration in the header gives this constexpr array external linkage;
// without it the table would be private to its source file.
constexpr LanguageEntry languageTable[126] = {
    {TEXT("en"), 0x0800},    {TEXT("af"), 0x0436},    {TEXT("sq"), 0x041C},
    {TEXT("ar-sa"), 0x0401}, {TEXT("ar-iq"), 0x0801}, {TEXT("ar-eg"), 0x0C01},
    {TEXT("ar-ly"), 0x1001}, {TEXT("ar-dz"), 0x1401}, {TEXT("ar-ma"), 0x1801},
    {TEXT("ar-tn"), 0x1C01}, {TEXT("ar-om"), 0x2001}, {TEXT("ar-ye"), 0x2401},
    {TEXT("ar-sy"), 0x2801}, {TEXT("ar-jo"), 0x2C01}, {TEXT("ar-lb"), 0x3001},
    {TEXT("ar-kw"), 0x3401}, {TEXT("ar-ae"), 0x3801}, {TEXT("ar-bh"), 0x3C01},
    {TEXT("ar-qa"), 0x4001}, {TEXT("eu"), 0x042D},    {TEXT("bg"), 0x0402},
    {TEXT("be"), 0x0423},    {TEXT("ca"), 0x0403},    {TEXT("zh-tw"), 0x0404},
    {TEXT("zh-cn"), 0x0804}, {TEXT("zh-hk"), 0x0C04}, {TEXT("zh-sg"), 0x1004},
    {TEXT("hr"), 0x041A},    {TEXT("cs"), 0x0405},    {TEXT("da"), 0x0406},
    {TEXT("nl"), 0x0413},    {TEXT("nl-be"), 0x0813}, {TEXT("en"), 0x0009},
    {TEXT("en-us"), 0x0409}, {TEXT("en-gb"), 0x0809}, {TEXT("en-au"), 0x0C09},
    {TEXT("en-ca"), 0x1009}, {TEXT("en-nz"), 0x1409}, {TEXT("en-ie"), 0x1809},
    {TEXT("en-za"), 0x1C09}, {TEXT("en-jm"), 0x2009}, {TEXT("en"), 0x2409},
    {TEXT("en-bz"), 0x2809}, {TEXT("en-tt"), 0x2C09}, {TEXT("et"), 0x0425},
    {TEXT("fo"), 0x0438},    {TEXT("fa"), 0x0429},    {TEXT("fi"), 0x040B},
    {TEXT("fr"), 0x040C},    {TEXT("fr-be"), 0x080C}, {TEXT("fr-ca"), 0x0C0C},
    {TEXT("fr-ch"), 0x100C}, {TEXT("fr-lu"), 0x140C}, {TEXT("mk"), 0x042F},
    {TEXT("gd"), 0x043C},    {TEXT("gd-ie"), 0x083C}, {TEXT("de"), 0x0407},
    {TEXT("de-ch"), 0x0807}, {TEXT("de-at"), 0x0C07}, {TEXT("de-lu"), 0x1007},
    {TEXT("de-li"), 0x1407}, {TEXT("el"), 0x0408},    {TEXT("he"), 0x040D},
    {TEXT("hi"), 0x0439},    {TEXT("hu"), 0x040E},    {TEXT("is"), 0x040F},
    {TEXT("in"), 0x0421},    {TEXT("it"), 0x0410},    {TEXT("it-ch"), 0x0810},
    {TEXT("ja"), 0x0411},    {TEXT("ko"), 0x0412},    {TEXT("ko"), 0x0812},
    {TEXT("lv"), 0x0426},    {TEXT("lt"), 0x0427},    {TEXT("ms"), 0x043E},
    {TEXT("mt"), 0x043A},    {TEXT("no"), 0x0414},    {TEXT("no"), 0x0814},
    {TEXT("pl"), 0x0415},    {TEXT("pt-br"), 0x0416}, {TEXT("pt"), 0x0816},
    {TEXT("rm"), 0x0417},    {TEXT("ro"), 0x0418},    {TEXT("ro-mo"), 0x0818},
    {TEXT("ru"), 0x0419},    {TEXT("ru-mo"), 0x0819}, {TEXT("sz"), 0x043B},
    {TEXT("sr"), 0x0C1A},    {TEXT("sr"), 0x081A},    {TEXT("sk"), 0x041B},
    {TEXT("sl"), 0x0424},    {TEXT("sb"), 0x042E},    {TEXT("es"), 0x040A},
    {TEXT("es-mx"), 0x080A}, {TEXT("es"), 0x0C0A},    {TEXT("es-gt"), 0x100A},
    {TEXT("es-cr"), 0x140A}, {TEXT("es-pa"), 0x180A}, {TEXT("es-do"), 0x1C0A},
    {TEXT("es-ve"), 0x200A}, {TEXT("es-co"), 0x240A}, {TEXT("es-pe"), 0x280A},
    {TEXT("es-ar"), 0x2C0A}, {TEXT("es-ec"), 0x300A}, {TEXT("es-cl"), 0x340A},
    {TEXT("es-uy"), 0x380A}, {TEXT("es-py"), 0x3C0A}, {TEXT("es-bo"), 0x400A},
    {TEXT("es-sv"), 0x440A}, {TEXT("es-hn"), 0x480A}, {TEXT("es-ni"), 0x4C0A},
    {TEXT("es-pr"), 0x500A}, {TEXT("sx"), 0x0430},    {TEXT("sv"), 0x041D},
    {TEXT("sv-fi"), 0x081D}, {TEXT("th"), 0x041E},    {TEXT("ts"), 0x0431},
    {TEXT("tn"), 0x0432},    {TEXT("tr"), 0x041F},    {TEXT("uk"), 0x0422},
    {TEXT("ur"), 0x0420},    {TEXT("ve"), 0x0433},    {TEXT("vi"), 0x042A},
    {TEXT("xh"), 0x0434},    {TEXT("ji"), 0x043D},    {TEXT("zu"), 0x0435},
};

namespace {

// Seven characters and the terminator. Callers of languageCode get a pointer to this buffer, so a
// later languageCodeSet changes the text they hold.
WCHAR cachedCode[8];
bool cached = false;

}  // namespace

LPCWSTR languageCode() {
    if (cached) return cachedCode;
    LCID id = GetUserDefaultLCID();
    for (const LanguageEntry& e : languageTable) {
        if (e.lcid != id) continue;
        // The copy has no bound of its own and relies on the table keeping its codes to seven
        // characters.
        wcscpy(cachedCode, e.code);
        cached = true;
        // Three bytes for each of the eight units, and one kept back for the terminator; wcstombs
        // does not write one when it fills its limit.
        char shown[8 * 3 + 1];
        size_t n = wcstombs(shown, cachedCode, sizeof shown - 1);
        // A failed conversion returns (size_t)-1 and prints as an empty name.
        shown[n == (size_t)-1 ? 0 : n] = 0;
        printf("Language = %s\n", shown);
        return cachedCode;
    }
    return TEXT("");
}

void languageCodeSet(LPCWSTR code) {
    // An empty but non-null code counts as cached too, and is returned without a lookup.
    cached = code != nullptr;
    cachedCode[0] = 0;
    if (code) wcsncpy(cachedCode, code, 7);
    // wcsncpy leaves a code of seven or more characters unterminated; longer ones are cut here.
    cachedCode[7] = 0;
}
