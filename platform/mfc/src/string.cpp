// CString over a string of TCHAR.
#include "afx_state.h"

#include <limits.h>
#include <string.h>

#include <algorithm>

namespace {

// Simple case mapping of the letters the program's languages use: ASCII, Latin-1,
// Latin Extended-A and the full-width Latin letters.
TCHAR upperOf(TCHAR c) {
    // Small and capital ASCII letters lie 32 apart: 'a' 0x61 becomes 'A' 0x41.
    if (c >= TEXT('a') && c <= TEXT('z')) return static_cast<TCHAR>(c - 32);
    // 0xF7 is the division sign in the middle of the small letters, so it is left out. The sharp
    // s, 0xDF, lies below the range and stays as it is.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<TCHAR>(c - 32);
    // The capital of 0xFF lies outside Latin-1, so the step of 32 does not reach it. lowerOf holds
    // the way back.
    if (c == 0xFF) return 0x178;
    // The excluded codes have no partner next to them in this block. Stepping by one would turn
    // them into unrelated letters.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Most of the block puts the capital on the even code (0x100, 0x101), but these two
        // stretches put it on the odd one (0x139, 0x13A). So 0x101 becomes 0x100 and 0x13A becomes
        // 0x139.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<TCHAR>(c - 1);
    }
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<TCHAR>(c - 32);
    return c;
}

// The reverse of upperOf, with the same gaps. CompareNoCase folds with this one, so a pair added
// to one function must be added to the other, or MakeUpper yields text that no longer compares
// equal.
TCHAR lowerOf(TCHAR c) {
    if (c >= TEXT('A') && c <= TEXT('Z')) return static_cast<TCHAR>(c + 32);
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<TCHAR>(c + 32);
    if (c == 0x178) return 0xFF;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x17F) {
        // Here the capital is the code that moves: 0x139 becomes 0x13A, while 0x100 becomes 0x101.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return static_cast<TCHAR>(c + 1);
    }
    if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<TCHAR>(c + 32);
    return c;
}

// Null reads as empty text, which spares the callers a test. The view owns nothing and is good
// only while the source text stays unchanged.
AfxStringView viewOf(LPCTSTR text) { return text ? AfxStringView(text) : AfxStringView(); }

// A pointer made by MAKEINTRESOURCE holds a small number and not an address, so this test must
// come before the text is read. Null would pass IS_INTRESOURCE too and is ruled out first.
bool isResourceId(LPCTSTR text) { return text && IS_INTRESOURCE(text); }

// Multibyte (UTF-8) text through the code-page call, which turns each damaged byte into
// U+FFFD rather than failing the whole text.
AfxString fromUtf8(const char* s, size_t n) {
    // The platform call counts in int, so input beyond INT_MAX bytes is cut there.
    const int bytes = static_cast<int>(std::min<size_t>(n, INT_MAX));
    if (!s || bytes == 0) return {};
    // The first call has no buffer and only measures. As the byte count is given, no terminator is
    // counted: the bytes C3 A9 measure as one unit.
    const int units = MultiByteToWideChar(CP_UTF8, 0, s, bytes, nullptr, 0);
    if (units <= 0) return {};
    AfxString out(static_cast<size_t>(units), TEXT('\0'));
    MultiByteToWideChar(CP_UTF8, 0, s, bytes, out.data(), units);
    return out;
}

// The platform's wide printf reads %s and %c as TCHAR text; the stand-in's swprintf
// follows the C standard (narrow unless l), so the format is rewritten to say it.
AfxString windowsFormat(AfxStringView f) {
    // Flags, width, precision and size pass through unchanged, and only the text conversions are
    // rewritten: "%s/%.2S" becomes "%ls/%.2hs".
    AfxString out;
    out.reserve(f.size() + 8);
    for (size_t i = 0; i < f.size(); ++i) {
        out.push_back(f[i]);
        if (f[i] != TEXT('%')) continue;
        // An escaped percent is copied as a pair; otherwise its second half would be taken for the
        // start of a conversion, and "%%s" would be rewritten.
        if (i + 1 < f.size() && f[i + 1] == TEXT('%')) {
            out.push_back(f[++i]);
            continue;
        }
        ++i;
        while (i < f.size() &&
               AfxStringView(TEXT("-+ #0123456789.*")).find(f[i]) != AfxStringView::npos)
            out.push_back(f[i++]);
        // Once a size prefix is present it decides the width of the text, so "%hs" and "%ls" pass
        // as they are.
        bool sized = false;
        while (i < f.size() &&
               AfxStringView(TEXT("hlwLIzjt36")).find(f[i]) != AfxStringView::npos) {
            sized = true;
            out.push_back(f[i++]);
        }
        // The format ended inside a conversion, as in "50%". What has been copied so far is
        // returned.
        if (i >= f.size()) break;
        const TCHAR conv = f[i];
        if (!sized && (conv == TEXT('s') || conv == TEXT('c'))) {
            out.push_back(TEXT('l'));
            out.push_back(conv);
        } else if (!sized && (conv == TEXT('S') || conv == TEXT('C'))) {
            // Without a prefix the capital letters mean the other width, which is narrow text
            // here: "%S" becomes "%hs".
            out.push_back(TEXT('h'));
            out.push_back(conv == TEXT('S') ? TEXT('s') : TEXT('c'));
        } else if (conv == TEXT('S') || conv == TEXT('C')) {
            // With a prefix only the letter is lowered: "%lS" becomes "%ls".
            out.push_back(conv == TEXT('S') ? TEXT('s') : TEXT('c'));
        } else {
            out.push_back(conv);
        }
    }
    return out;
}

// Writes *out only on success, so the callers choose what a failure does: FormatV clears the
// string, AppendFormatV keeps it.
bool formatInto(AfxString* out, LPCTSTR format, va_list args) {
    if (!format) return false;
    const AfxString f = windowsFormat(format);
    AfxString buffer(256, TEXT('\0'));
    for (;;) {
        // Each try uses up its argument list, so every round works on a fresh copy of args.
        va_list copy;
        va_copy(copy, args);
        // The size given includes room for the terminator, the count returned does not: 256 units
        // hold a result of 255.
        const int n = vswprintf(buffer.data(), buffer.size(), f.c_str(), copy);
        va_end(copy);
        if (n >= 0) {
            buffer.resize(static_cast<size_t>(n));
            *out = std::move(buffer);
            return true;
        }
        // -1 is both "too small" and "bad format"; past a megabyte it is the format.
        if (buffer.size() >= (1u << 20)) return false;
        // The sizes tried run 256, 1024, 4096 and so on up to 1048576, which is the last one.
        buffer.assign(buffer.size() * 4, TEXT('\0'));
    }
}

}  // namespace

// An id whose string cannot be loaded leaves the new object empty, because LoadString does not
// touch the text when it fails.
CString::CString(LPCTSTR text) {
    if (isResourceId(text))
        LoadString(static_cast<UINT>(reinterpret_cast<uintptr_t>(text)));
    else
        text_ = viewOf(text);
}

// The length is taken at its word: zeros inside the text are copied, and the caller must have that
// many characters readable. Resource ids are not recognised here.
CString::CString(LPCTSTR text, int length) {
    if (text && length > 0) text_.assign(text, static_cast<size_t>(length));
}

CString::CString(const char* text) {
    if (text) text_ = fromUtf8(text, strlen(text));
}

// A length that cuts a UTF-8 sequence in two yields U+FFFD for the damaged part.
CString::CString(const char* text, int length) {
    if (text && length > 0) text_ = fromUtf8(text, static_cast<size_t>(length));
}

CString::CString(TCHAR ch, int repeat) {
    if (repeat > 0) text_.assign(static_cast<size_t>(repeat), ch);
}

// An id without a string empties the target, since the load goes through a new object. LoadString
// on the string itself would keep the old text.
CString& CString::operator=(LPCTSTR text) {
    if (isResourceId(text)) {
        CString loaded(text);
        text_ = std::move(loaded.text_);
    } else {
        text_ = viewOf(text);  // a view copies first, so assigning from itself is safe
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    text_ = text ? fromUtf8(text, strlen(text)) : AfxString();
    return *this;
}

CString& CString::operator=(TCHAR ch) {
    text_.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    text_ += other.text_;
    return *this;
}

// Appends a separate copy, so the text may point into this very string, whose storage can move as
// it grows.
CString& CString::operator+=(LPCTSTR text) {
    text_.append(AfxString(viewOf(text)));
    return *this;
}

CString& CString::operator+=(TCHAR ch) {
    text_.push_back(ch);
    return *this;
}

// Reading out of range gives zero, also at index GetLength().
TCHAR CString::GetAt(int index) const {
    return index >= 0 && index < GetLength() ? text_[static_cast<size_t>(index)] : TCHAR(0);
}

// Out of range is ignored; the string is not lengthened.
void CString::SetAt(int index, TCHAR ch) {
    if (index >= 0 && index < GetLength()) text_[static_cast<size_t>(index)] = ch;
}

// Orders by code unit, so 'D' comes before 'd'. Null compares as empty, and the result is brought
// down to -1, 0 or 1.
int CString::Compare(LPCTSTR text) const {
    const int c = AfxStringView(text_).compare(viewOf(text));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The end of either text counts as zero, which puts a prefix first: for "ab" and "abc" the third
// round compares 0 with 'c' and returns -1.
int CString::CompareNoCase(LPCTSTR text) const {
    const AfxStringView b = viewOf(text);
    for (size_t i = 0;; ++i) {
        const TCHAR x = i < text_.size() ? lowerOf(text_[i]) : 0;
        const TCHAR y = i < b.size() ? lowerOf(b[i]) : 0;
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

CString CString::Left(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(text_.c_str(), count);
}

CString CString::Right(int count) const {
    count = std::clamp(count, 0, GetLength());
    return CString(text_.c_str() + (text_.size() - static_cast<size_t>(count)), count);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The start is clamped first because the limit of the count depends on it. With "DrvConfig",
// Mid(3, 50) takes the 6 characters left, and Mid(20) starts at 9 and takes none.
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    count = std::clamp(count, 0, GetLength() - first);
    return CString(text_.c_str() + first, count);
}

// No character outside the set means that the whole string belongs to it. A null or empty set
// gives an empty result.
CString CString::SpanIncluding(LPCTSTR charSet) const {
    const size_t n = text_.find_first_not_of(viewOf(charSet));
    return Left(n == AfxString::npos ? GetLength() : static_cast<int>(n));
}

int CString::Find(TCHAR ch, int start) const {
    if (start < 0 || start >= GetLength()) return -1;
    const size_t at = text_.find(ch, static_cast<size_t>(start));
    return at == AfxString::npos ? -1 : static_cast<int>(at);
}

// Unlike the search for one character, the start may equal the length, so an empty text is found
// even at the very end.
int CString::Find(LPCTSTR sub, int start) const {
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t at = text_.find(viewOf(sub), static_cast<size_t>(start));
    return at == AfxString::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(TCHAR ch) const {
    const size_t at = text_.rfind(ch);
    return at == AfxString::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR charSet) const {
    const size_t at = text_.find_first_of(viewOf(charSet));
    return at == AfxString::npos || !charSet ? -1 : static_cast<int>(at);
}

int CString::Replace(LPCTSTR oldText, LPCTSTR newText) {
    const AfxString from(viewOf(oldText));
    const AfxString to(viewOf(newText));  // copies: either may point into this string
    // An empty search text would match at every position without moving on, and the loop below
    // would not end.
    if (from.empty()) return 0;
    int count = 0;
    AfxString out;
    size_t pos = 0;
    // The search goes on after the matched text, so neither the replacement nor an overlap is
    // looked at again: "aaa" with "aa" to "b" matches once and gives "ba".
    for (size_t at; (at = text_.find(from, pos)) != AfxString::npos;
         pos = at + from.size(), ++count) {
        out.append(text_, pos, at - pos);
        out += to;
    }
    if (count == 0) return 0;
    out.append(text_, pos, AfxString::npos);
    text_ = std::move(out);
    return count;
}

int CString::Replace(TCHAR oldChar, TCHAR newChar) {
    int count = 0;
    for (TCHAR& c : text_)
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    return count;
}

// std::remove moves the kept characters forward and erase cuts the rest; the difference in size is
// the count.
int CString::Remove(TCHAR ch) {
    const size_t before = text_.size();
    text_.erase(std::remove(text_.begin(), text_.end(), ch), text_.end());
    return static_cast<int>(before - text_.size());
}

// A negative index inserts at the front and one too large at the end. The text is copied first, as
// it may point into this string.
int CString::Insert(int index, LPCTSTR text) {
    index = std::clamp(index, 0, GetLength());
    text_.insert(static_cast<size_t>(index), AfxString(viewOf(text)));
    return GetLength();
}

int CString::Insert(int index, TCHAR ch) {
    index = std::clamp(index, 0, GetLength());
    text_.insert(text_.begin() + index, ch);
    return GetLength();
}

// A negative index becomes 0 without shortening the count: Delete(-2, 3) on "abcdef" leaves "def"
// and returns 3. A count past the end is cut.
int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    if (count > 0 && index < GetLength())
        text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper() {
    for (TCHAR& c : text_) c = upperOf(c);
    return *this;
}

CString& CString::MakeLower() {
    for (TCHAR& c : text_) c = lowerOf(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(text_.begin(), text_.end());
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::TrimLeft() { return TrimLeft(TEXT(" \t\r\n\v\f")); }
CString& CString::TrimRight() { return TrimRight(TEXT(" \t\r\n\v\f")); }
CString& CString::Trim(LPCTSTR chars) { return TrimRight(chars).TrimLeft(chars); }

// If every character is in the set, nothing is left. A null or empty set removes nothing.
CString& CString::TrimLeft(LPCTSTR chars) {
    const size_t n = text_.find_first_not_of(viewOf(chars));
    text_.erase(0, n == AfxString::npos ? text_.size() : n);
    return *this;
}

CString& CString::TrimRight(LPCTSTR chars) {
    const size_t n = text_.find_last_not_of(viewOf(chars));
    text_.resize(n == AfxString::npos ? 0 : n + 1);
    return *this;
}

void CString::Format(LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// The result is built apart from the old text, so an argument may point to this string's own
// characters.
void CString::FormatV(LPCTSTR format, va_list args) {
    AfxString out;
    text_ = formatInto(&out, format, args) ? std::move(out) : AfxString();
}

void CString::AppendFormat(LPCTSTR format, ...) {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
}

void CString::AppendFormatV(LPCTSTR format, va_list args) {
    AfxString out;
    if (formatInto(&out, format, args)) text_ += out;
}

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

// The old text is replaced only on success. A result of 0 stands for a missing string and for an
// empty one, and both return FALSE.
BOOL CString::LoadString(HINSTANCE instance, UINT id) {
    AfxString buffer(256, TEXT('\0'));
    for (;;) {
        const int n = ::LoadStringW(instance, id, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return FALSE;
        // A full buffer may be a cut text: try again with more room.
        if (static_cast<size_t>(n) < buffer.size() - 1 || buffer.size() >= 65536) {
            buffer.resize(static_cast<size_t>(n));
            text_ = std::move(buffer);
            return TRUE;
        }
        // A text of 300 characters fills the first buffer with 255, which is not below 255, so
        // 1024 is tried next and 300 is accepted.
        buffer.assign(buffer.size() * 4, TEXT('\0'));
    }
}

// Growing changes the length itself, so GetLength() counts the padding until ReleaseBuffer is
// called. The pointer lasts only until the string next changes.
LPTSTR CString::GetBuffer(int minLength) {
    if (minLength > GetLength()) text_.resize(static_cast<size_t>(minLength));
    return text_.data();
}

LPTSTR CString::GetBuffer() { return GetBuffer(0); }

LPTSTR CString::GetBufferSetLength(int length) {
    text_.resize(static_cast<size_t>(std::max(length, 0)));
    return text_.data();
}

void CString::ReleaseBuffer(int newLength) {
    // The caller wrote into data(); what it wrote past the old size is inside the string.
    const size_t cap = text_.size();
    // A negative length means up to the first zero. A given length keeps zeros inside it but is
    // limited to the size that GetBuffer made.
    size_t n = newLength < 0 ? AfxStringView(text_.c_str()).size() : static_cast<size_t>(newLength);
    text_.resize(std::min(n, cap));
}

void CString::Preallocate(int length) {
    if (length > 0) text_.reserve(static_cast<size_t>(length));
}

void CString::Truncate(int length) {
    if (length >= 0 && length < GetLength()) text_.resize(static_cast<size_t>(length));
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, LPCTSTR b) {
    CString r(a);
    r += b;
    return r;
}
// Sets the text directly and not through the constructor, so a resource id is not recognised here:
// the left side must be real text or null.
CString operator+(LPCTSTR a, const CString& b) {
    CString r;
    r.text_ = viewOf(a);
    r += b;
    return r;
}
CString operator+(const CString& a, TCHAR b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(TCHAR a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

// All these operators rest on Compare and therefore heed case.
bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
