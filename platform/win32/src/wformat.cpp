// The wide formatter behind swprintf and vswprintf.
//
// Follows the target's run-time: long is 32 bits (%ld reads a LONG), %p prints the
// pointer as upper-case hex digits of full width, I64/I32/I size prefixes are accepted.
// Conversions it does not know, and %n, make the call fail with -1.
#include <windows.h>

#include "win32_text.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace {

// Writes up to `capacity` units (room for the terminator kept aside) and counts them all.
struct Output {
    // May be null when capacity is 0, since put then stores nothing.
    WCHAR* buffer;
    size_t capacity;
    // Keeps growing after the buffer is full; formatWide compares it with count to detect
    // truncation.
    size_t length = 0;

    void put(WCHAR c) {
        if (length < capacity) buffer[length] = c;
        ++length;
    }
    void repeat(WCHAR c, size_t n) {
        while (n--) put(c);
    }
};

enum class Size { Default, Char, Short, Long, LongLong, SizeT, IntMax, PtrDiff, Ptr, LongDouble };

// One parsed conversion, made afresh for each '%'. hasPrecision tells "%.0d" from "%d", which
// differ for the value 0.
struct Field {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    size_t width = 0;
    bool hasPrecision = false;
    size_t precision = 0;
    Size size = Size::Default;
    bool narrowArg = false;  // h on c/s: narrow
    bool wideArg = false;    // l or w on c/s: wide
};

// Pads with spaces only; the zero flag has no effect on text. A text longer than the width is
// printed whole.
void padded(Output& out, const Field& field, const WCHAR* text, size_t n) {
    const size_t pad = field.width > n ? field.width - n : 0;
    if (!field.left) out.repeat(u' ', pad);
    for (size_t i = 0; i < n; ++i) out.put(text[i]);
    if (field.left) out.repeat(u' ', pad);
}

// A string cut to the precision, never between the two halves of a surrogate pair.
void putString(Output& out, const Field& field, const std::u16string& s) {
    size_t n = s.size();
    if (field.hasPrecision && field.precision < n) {
        n = field.precision;
        // A cut right after a high half drops that half too, so the result may be one unit shorter
        // than the precision.
        if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;
    }
    padded(out, field, s.data(), n);
}

// Takes sign and magnitude apart, so the most negative value needs no special case. The output
// order is spaces, prefix, zeros, digits, spaces.
void putInteger(Output& out, const Field& field, unsigned long long magnitude, bool negative,
                char conv) {
    const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* digitChars = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // The longest case is a 64-bit value in octal, 22 digits. They are stored lowest first and
    // printed backwards; 0 yields none and relies on minDigits for its "0".
    char digits[24];
    size_t nDigits = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base)
        digits[nDigits++] = digitChars[v % base];
    // Precision is the minimum number of digits; precision 0 prints nothing for 0.
    size_t minDigits = field.hasPrecision ? field.precision : 1;
    // '#' forces a leading zero in octal only if none is there yet: 8 gives 010, while 0 stays a
    // single 0.
    if (conv == 'o' && field.alt && minDigits <= nDigits) minDigits = nDigits + 1;

    WCHAR prefix[2];
    size_t nPrefix = 0;
    if (conv == 'd' || conv == 'i') {
        if (negative)
            prefix[nPrefix++] = u'-';
        else if (field.plus)
            prefix[nPrefix++] = u'+';
        else if (field.space)
            prefix[nPrefix++] = u' ';
    } else if (field.alt && base == 16 && magnitude != 0) {
        prefix[nPrefix++] = u'0';
        prefix[nPrefix++] = static_cast<WCHAR>(conv);
    }
    size_t zeros = minDigits > nDigits ? minDigits - nDigits : 0;
    const size_t body = nPrefix + zeros + nDigits;
    size_t pad = field.width > body ? field.width - body : 0;
    // Zero padding joins the zeros after the prefix, so 255 with "%#06x" gives 0x00ff. A left flag
    // or a precision switches it off.
    if (field.zero && !field.left && !field.hasPrecision) zeros += pad, pad = 0;

    if (!field.left) out.repeat(u' ', pad);
    for (size_t i = 0; i < nPrefix; ++i) out.put(prefix[i]);
    out.repeat(u'0', zeros);
    while (nDigits) out.put(static_cast<WCHAR>(digits[--nDigits]));
    if (field.left) out.repeat(u' ', pad);
}

// Floating point goes through the host's narrow formatter with the same flags.
bool putFloat(Output& out, const Field& field, long double value, char conv) {
    std::string format = "%";
    if (field.left) format += '-';
    if (field.plus) format += '+';
    if (field.space) format += ' ';
    if (field.alt) format += '#';
    if (field.zero) format += '0';
    format += "*.*L";
    format += conv;
    const int width = static_cast<int>(field.width);
    // The host formatter treats a negative precision as absent, so one format string serves both
    // cases.
    const int precision = field.hasPrecision ? static_cast<int>(field.precision) : -1;
    // The first call only measures; the text is then made in a buffer with room for the terminator
    // and copied unit by unit, so put still does the truncating.
    const int n = snprintf(nullptr, 0, format.c_str(), width, precision, value);
    if (n < 0) return false;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    snprintf(text.data(), text.size(), format.c_str(), width, precision, value);
    for (int i = 0; i < n; ++i) out.put(static_cast<WCHAR>(static_cast<unsigned char>(text[i])));
    return true;
}

// Must take exactly the type the caller passed, or the arguments after it are read wrongly. Types
// narrower than int arrive promoted and are cut back here: 300 with %hhd prints 44.
long long signedArg(Size size, va_list* ap) {
    switch (size) {
    case Size::Char: return static_cast<signed char>(va_arg(*ap, int));
    case Size::Short: return static_cast<short>(va_arg(*ap, int));
    case Size::LongLong: return va_arg(*ap, long long);
    case Size::SizeT: return va_arg(*ap, ssize_t);
    case Size::IntMax: return va_arg(*ap, intmax_t);
    case Size::PtrDiff:
    case Size::Ptr: return va_arg(*ap, intptr_t);
    default: return va_arg(*ap, int);  // includes l: LONG is 32 bits
    }
}

// Same selection for unsigned values: -1 passed to %hu prints 65535.
unsigned long long unsignedArg(Size size, va_list* ap) {
    switch (size) {
    case Size::Char: return static_cast<unsigned char>(va_arg(*ap, unsigned));
    case Size::Short: return static_cast<unsigned short>(va_arg(*ap, unsigned));
    case Size::LongLong: return va_arg(*ap, unsigned long long);
    case Size::SizeT: return va_arg(*ap, size_t);
    case Size::IntMax: return va_arg(*ap, uintmax_t);
    case Size::PtrDiff:
    case Size::Ptr: return va_arg(*ap, uintptr_t);
    default: return va_arg(*ap, unsigned);
    }
}

// Reads flags, width, precision and size, and returns a pointer to the conversion letter. The
// argument list comes by pointer, so values taken for '*' are also consumed for the caller, which
// reads the converted value next.
const WCHAR* parseField(const WCHAR* f, Field& field, va_list* ap) {
    for (;; ++f) {
        if (*f == u'-')
            field.left = true;
        else if (*f == u'+')
            field.plus = true;
        else if (*f == u' ')
            field.space = true;
        else if (*f == u'#')
            field.alt = true;
        else if (*f == u'0')
            field.zero = true;
        else
            break;
    }
    if (*f == u'*') {
        const int w = va_arg(*ap, int);
        if (w < 0) field.left = true;
        // A negative '*' width means left-aligned: -8 acts as "-8" in the format. The negation is
        // done unsigned because INT_MIN has no positive int.
        field.width = w < 0 ? 0u - static_cast<unsigned>(w) : static_cast<unsigned>(w);
        ++f;
    } else {
        for (; *f >= u'0' && *f <= u'9'; ++f) field.width = field.width * 10 + (*f - u'0');
    }
    if (*f == u'.') {
        ++f;
        // Set before any digit is seen, so a lone '.' means precision 0.
        field.hasPrecision = true;
        if (*f == u'*') {
            const int p = va_arg(*ap, int);
            field.hasPrecision = p >= 0;  // a negative precision counts as none
            field.precision = p >= 0 ? static_cast<size_t>(p) : 0;
            ++f;
        } else {
            for (; *f >= u'0' && *f <= u'9'; ++f)
                field.precision = field.precision * 10 + (*f - u'0');
        }
    }
    switch (*f) {
    case u'h':
        field.narrowArg = true;
        if (*++f == u'h')
            field.size = Size::Char, ++f;
        else
            field.size = Size::Short;
        break;
    case u'l':
        field.wideArg = true;
        if (*++f == u'l')
            field.size = Size::LongLong, ++f;
        else
            field.size = Size::Long;
        break;
    case u'w': field.wideArg = true, ++f; break;
    case u'z': field.size = Size::SizeT, ++f; break;
    case u'j': field.size = Size::IntMax, ++f; break;
    case u't': field.size = Size::PtrDiff, ++f; break;
    case u'L': field.size = Size::LongDouble, ++f; break;
    case u'I':
        // f[2] is read only after f[1] matched, so a format that ends in "%I" is not read past its
        // terminator.
        if (f[1] == u'6' && f[2] == u'4')
            field.size = Size::LongLong, f += 3;
        else if (f[1] == u'3' && f[2] == u'2')
            field.size = Size::Default, f += 3;
        else
            field.size = Size::Ptr, ++f;
        break;
    default: break;
    }
    return f;
}

// Returns false for a format the run-time would reject.
bool format(Output& out, const WCHAR* f, va_list* ap) {
    while (*f) {
        if (*f != u'%') {
            out.put(*f++);
            continue;
        }
        Field field;
        f = parseField(f + 1, field, ap);
        // On a format that ends in '%' this steps past the terminator; the default case returns at
        // once, before the loop could read there.
        const WCHAR conv = *f++;
        switch (conv) {
        case u'%': out.put(u'%'); break;
        case u'd':
        case u'i': {
            const long long v = signedArg(field.size, ap);
            // Negated as unsigned, because the lowest long long has no positive counterpart and
            // negating it as signed would overflow.
            const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                                       : static_cast<unsigned long long>(v);
            putInteger(out, field, magnitude, v < 0, static_cast<char>(conv));
            break;
        }
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            putInteger(out, field, unsignedArg(field.size, ap), false, static_cast<char>(conv));
            break;
        case u'p': {
            // Starts from a clean Field, so only alignment and width carry over. The precision
            // gives two digits per byte: 16 for an 8-byte pointer, with leading zeros and no 0x.
            Field hex;
            hex.left = field.left;
            hex.width = field.width;
            hex.hasPrecision = true;
            hex.precision = 2 * sizeof(void*);
            putInteger(out, hex, reinterpret_cast<uintptr_t>(va_arg(*ap, void*)), false, 'X');
            break;
        }
        case u'c': {
            const unsigned v = va_arg(*ap, unsigned);
            // %hc is a narrow char: only ASCII stands for itself.
            const WCHAR c = field.narrowArg
                                ? (v & 0xFF) < 0x80 ? static_cast<WCHAR>(v & 0xFF) : u'\uFFFD'
                                : static_cast<WCHAR>(v);
            padded(out, field, &c, 1);
            break;
        }
        case u's': {
            std::u16string text;
            if (field.wideArg) {
                const WCHAR* s = va_arg(*ap, const WCHAR*);
                text = s ? s : u"(null)";
            } else {
                const char* s = va_arg(*ap, const char*);
                if (!s)
                    text = u"(null)";
                else if (!win32Utf8ToUtf16(s, &text))
                    return false;
            }
            // The text is UTF-16 by now, so precision and width count UTF-16 units, not bytes or
            // characters.
            putString(out, field, text);
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            const long double v =
                field.size == Size::LongDouble ? va_arg(*ap, long double) : va_arg(*ap, double);
            if (!putFloat(out, field, v, static_cast<char>(conv))) return false;
            break;
        }
        default: return false;  // includes %n and a format ending in '%'
        }
    }
    return true;
}

// Returns the length without the terminator, or -1. A bad argument or format sets errno to EINVAL;
// a result that does not fit is -1 with the buffer cut and terminated.
int formatWide(WCHAR* buffer, size_t count, const WCHAR* fmt, va_list* ap) {
    if (!fmt || (count > 0 && !buffer)) {
        errno = EINVAL;
        return -1;
    }
    // One unit is held back for the terminator: count 8 leaves 7 for text.
    Output out{buffer, count > 0 ? count - 1 : 0};
    if (!format(out, fmt, ap)) {
        // Erases what was written before the bad conversion, so no half-made text is left.
        if (count > 0) buffer[0] = 0;
        errno = EINVAL;
        return -1;
    }
    // Checked after formatting, so a bad format still sets errno even with no buffer.
    if (count == 0) return -1;
    // A length equal to count already fails, as the terminator would not fit.
    if (out.length < count && out.length <= INT_MAX) {
        buffer[out.length] = 0;
        return static_cast<int>(out.length);
    }
    buffer[count - 1] = 0;
    return -1;
}

}  // namespace

int vswprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args) {
    va_list ap;
    // The copy leaves the caller's list where it was. It is also needed for the address: where
    // va_list is an array type, the parameter is really a pointer, and &args would have the wrong
    // type.
    va_copy(ap, args);
    const int result = formatWide(buffer, count, format, &ap);
    va_end(ap);
    return result;
}

int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int result = formatWide(buffer, count, format, &ap);
    va_end(ap);
    return result;
}
