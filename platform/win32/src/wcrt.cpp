// Wide C run-time string functions, _wsplitpath and UTF-8 <-> UTF-16 conversion.
#include <windows.h>

#include "win32_text.h"

#include <errno.h>

// --- UTF conversion ----------------------------------------------------------------

size_t win32Utf8Decode(const char* s, size_t avail, char32_t* out) {
    // Zero stands for both an empty input and a malformed sequence, so the callers test it before
    // they advance; adding it to the position unchecked would loop forever.
    if (avail == 0) return 0;
    // Read as unsigned bytes: where char is signed, 0xC3 would turn negative and miss the lead
    // ranges below.
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    const unsigned lead = p[0];
    size_t len;
    char32_t c;
    char32_t min;
    if (lead < 0x80) {
        *out = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4, c = lead & 0x07, min = 0x10000;
    } else {
        // Here land the continuation bytes 0x80 to 0xBF, then 0xC0 and 0xC1, which could only
        // spell values below 0x80, and 0xF5 upwards, which would pass 0x10FFFF.
        return 0;
    }
    if (avail < len) return 0;
    // Checked one by one, so a NUL inside a sequence stops the read at the terminator.
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone does not rule out overlong forms: E0 80 AF assembles to 0x2F, below the
    // 0x800 that three bytes must reach.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *out = c;
    return len;
}

// Returns the units used, 0 on a lone surrogate. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600.
size_t win32Utf16Decode(const char16_t* s, size_t avail, char32_t* out) {
    if (avail == 0) return 0;
    const char16_t u = s[0];
    if (u < 0xD800 || u > 0xDFFF) {
        *out = u;
        return 1;
    }
    // The order matters: avail is checked before s[1] is read. With a terminated string and
    // unlimited avail, a high half at the end sees the terminator, which is no low half.
    if (u >= 0xDC00 || avail < 2 || s[1] < 0xDC00 || s[1] > 0xDFFF) return 0;
    *out = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (char32_t{s[1]} - 0xDC00);
    return 2;
}

// Expects a code point that a decoder has already accepted; surrogates and values above 0x10FFFF
// are not checked here. The buffer needs room for four bytes.
size_t win32Utf8Encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

size_t win32Utf16Encode(char32_t c, char16_t* out) {
    if (c < 0x10000) {
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    // The 20 bits left are split in two: 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give
    // 0xD83D and lower ten 0x200 give 0xDE00.
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

// Strict conversion: the first malformed sequence ends it with false, and out then holds the part
// converted so far. The length comes from the view, so an embedded NUL is converted like any other
// character.
bool win32Utf8ToUtf16(std::string_view in, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < in.size();) {
        char32_t c;
        const size_t used = win32Utf8Decode(in.data() + i, in.size() - i, &c);
        if (used == 0) return false;
        char16_t units[2];
        out->append(units, win32Utf16Encode(c, units));
        i += used;
    }
    return true;
}

bool win32Utf16ToUtf8(std::u16string_view in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size();) {
        char32_t c;
        const size_t used = win32Utf16Decode(in.data() + i, in.size() - i, &c);
        if (used == 0) return false;
        char bytes[4];
        out->append(bytes, win32Utf8Encode(c, bytes));
        i += used;
    }
    return true;
}

// Returns the units written without the terminator, or -1 with errno set. With a null dst it
// ignores count and measures the whole string.
size_t mbstowcs(WCHAR* dst, const char* src, size_t count) {
    if (!src) {
        errno = EINVAL;
        return static_cast<size_t>(-1);
    }
    size_t written = 0;
    for (const char* p = src;;) {
        if (*p == '\0') {
            // The terminator is stored only if a unit is left, so a result equal to count means
            // dst is not terminated.
            if (dst && written < count) dst[written] = 0;
            return written;
        }
        char32_t c;
        const size_t used = win32Utf8Decode(p, static_cast<size_t>(-1), &c);
        if (used == 0) {
            errno = EILSEQ;
            return static_cast<size_t>(-1);
        }
        char16_t units[2];
        const size_t n = win32Utf16Encode(c, units);
        if (dst) {
            if (written + n > count) return written;  // never half a surrogate pair
            for (size_t i = 0; i < n; ++i) dst[written + i] = units[i];
        }
        written += n;
        p += used;
    }
}

size_t mbstowcs(decltype(nullptr), const char* src, size_t count) {
    // The cast selects the WCHAR overload; a bare nullptr would match this function again and
    // recurse without end.
    return mbstowcs(static_cast<WCHAR*>(nullptr), src, count);
}

// Mirror of mbstowcs: count and the result are in bytes, and a null dst only measures.
size_t wcstombs(char* dst, const WCHAR* src, size_t count) {
    if (!src) {
        errno = EINVAL;
        return static_cast<size_t>(-1);
    }
    size_t written = 0;
    for (const WCHAR* p = src;;) {
        if (*p == 0) {
            if (dst && written < count) dst[written] = '\0';
            return written;
        }
        char32_t c;
        const size_t used = win32Utf16Decode(p, static_cast<size_t>(-1), &c);
        if (used == 0) {
            errno = EILSEQ;
            return static_cast<size_t>(-1);
        }
        char bytes[4];
        const size_t n = win32Utf8Encode(c, bytes);
        if (dst) {
            if (written + n > count) return written;  // never part of a character
            for (size_t i = 0; i < n; ++i) dst[written + i] = bytes[i];
        }
        written += n;
        p += used;
    }
}

// --- Strings -----------------------------------------------------------------------

size_t wcslen(const WCHAR* s) {
    const WCHAR* p = s;
    while (*p) ++p;
    return static_cast<size_t>(p - s);
}

WCHAR* wcscpy(WCHAR* dst, const WCHAR* src) {
    WCHAR* d = dst;
    while ((*d++ = *src++) != 0) {}
    return dst;
}

// Pads with zeros up to count, but leaves no terminator when src has count or more units.
WCHAR* wcsncpy(WCHAR* dst, const WCHAR* src, size_t count) {
    size_t i = 0;
    for (; i < count && src[i]; ++i) dst[i] = src[i];
    for (; i < count; ++i) dst[i] = 0;
    return dst;
}

WCHAR* wcscat(WCHAR* dst, const WCHAR* src) {
    wcscpy(dst + wcslen(dst), src);
    return dst;
}

int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        // Both units are equal here, so one test finds the end of both strings and nothing past it
        // is read.
        if (a[i] == 0) break;
    }
    return 0;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return wcsncmp(a, b, static_cast<size_t>(-1)); }

int _stricmp(const char* a, const char* b) {
    // Folds A to Z only, whatever the locale, and towards lower case: '[' (0x5B) therefore stays
    // below 'a' (0x61), while folding upwards would put it above 'A' (0x41).
    auto lower = [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    for (;; ++a, ++b) {
        const int x = lower(*a), y = lower(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Tested before the end check, so a search for 0 finds the terminator itself.
        if (*s == c) return s;
        if (*s == 0) return nullptr;
    }
}

WCHAR* wcschr(WCHAR* s, WCHAR c) {
    // The cast to const picks the other overload; without it this one would call itself.
    return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c));
}

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* found = nullptr;
    for (;; ++s) {
        if (*s == c) found = s;
        if (*s == 0) return found;
    }
}

WCHAR* wcsrchr(WCHAR* s, WCHAR c) {
    return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c));
}

// --- _wsplitpath -------------------------------------------------------------------

namespace {

bool isSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

}  // namespace

// Records the four parts as ranges of path, checks them all against their buffers, and only then
// writes. A null output pointer skips that part.
void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* fname, WCHAR* ext) {
    struct Part {
        WCHAR* out;
        size_t capacity;
        const WCHAR* begin;
        size_t length;
    };
    Part parts[4] = {{drive, _MAX_DRIVE, path, 0},
                     {dir, _MAX_DIR, path, 0},
                     {fname, _MAX_FNAME, path, 0},
                     {ext, _MAX_EXT, path, 0}};
    bool ok = path != nullptr;
    if (ok) {
        const WCHAR* p = path;
        // p[0] is tested first, so an empty path is not read past its terminator.
        if (p[0] && p[1] == u':') {
            parts[0] = {drive, _MAX_DRIVE, p, 2};
            p += 2;
        }
        const WCHAR* lastSep = nullptr;
        const WCHAR* lastDot = nullptr;
        const WCHAR* end = p;
        for (; *end; ++end) {
            if (isSeparator(*end))
                lastSep = end, lastDot = nullptr;
            else if (*end == u'.')
                lastDot = end;
        }
        // The scan forgets a dot once a separator follows, so dir.d\name has no extension. In
        // C:file.tar.gz the last dot wins: name file.tar, extension .gz.
        const WCHAR* name = lastSep ? lastSep + 1 : p;
        const WCHAR* nameEnd = lastDot ? lastDot : end;
        parts[1] = {dir, _MAX_DIR, p, static_cast<size_t>(name - p)};
        parts[2] = {fname, _MAX_FNAME, name, static_cast<size_t>(nameEnd - name)};
        parts[3] = {ext, _MAX_EXT, nameEnd, static_cast<size_t>(end - nameEnd)};
        // Capacities include the terminator, hence >=. Parts the caller did not ask for cannot
        // fail the call.
        for (const Part& part : parts)
            if (part.out && part.length >= part.capacity) ok = false;
    }
    // Like the run-time's checked variant: on bad input every output is left empty.
    if (!ok) errno = path ? ERANGE : EINVAL;
    for (const Part& part : parts) {
        if (!part.out) continue;
        const size_t n = ok ? part.length : 0;
        for (size_t i = 0; i < n; ++i) part.out[i] = part.begin[i];
        part.out[n] = 0;
    }
}
