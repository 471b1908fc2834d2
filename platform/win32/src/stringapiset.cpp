// MultiByteToWideChar over UTF-8: invalid sequences become U+FFFD, or fail with
// MB_ERR_INVALID_CHARS, as the platform does for its UTF-8 code page.
#include <windows.h>

#include "win32_text.h"

#include <string.h>

// Decodes the whole input into a temporary string before looking at the output size, so a buffer
// that is too small is left untouched. The code page argument is ignored.
extern "C" int WINAPI MultiByteToWideChar(UINT, DWORD flags, LPCSTR in, int inBytes, LPWSTR out,
                                          int outUnits) {
    if (!in || inBytes == 0 || inBytes < -1 || outUnits < 0 || (outUnits > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator is converted and counted too: "ab" gives 3.
    const size_t n = inBytes == -1 ? strlen(in) + 1 : static_cast<size_t>(inBytes);
    std::u16string wide;
    for (size_t i = 0; i < n;) {
        char32_t c;
        // Zero bytes bypass the decoder, so embedded ones pass through as characters.
        size_t used = in[i] == 0 ? 1 : win32Utf8Decode(in + i, n - i, &c);
        if (in[i] == 0) c = 0;
        if (used == 0) {
            if (flags & MB_ERR_INVALID_CHARS) {
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            c = 0xFFFD;
            // Skipping a single byte lets decoding pick up again at the next one.
            used = 1;
        }
        char16_t units[2];
        wide.append(units, win32Utf16Encode(c, units));
        i += used;
    }
    // A size of zero asks only for the units needed.
    if (outUnits == 0) return static_cast<int>(wide.size());
    if (wide.size() > static_cast<size_t>(outUnits)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), out);
    return static_cast<int>(wide.size());
}
