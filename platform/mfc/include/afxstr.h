// CString: the class library's string of TCHAR (a wide string in the UNICODE build).
#pragma once

#include <windows.h>

#include <stdarg.h>

#include <string>

class CString {
public:
    typedef TCHAR XCHAR;
    typedef LPTSTR PXSTR;
    typedef LPCTSTR PCXSTR;

    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    // A value made by MAKEINTRESOURCE loads that string, as the library does.
    CString(LPCTSTR text);  // NOLINT: implicit as in the library
    CString(LPCTSTR text, int length);
    CString(const char* text);  // UTF-8, as the stand-in's multibyte text is
    CString(const char* text, int length);
    explicit CString(TCHAR ch, int repeat = 1);
    ~CString() = default;

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(LPCTSTR text);
    CString& operator=(const char* text);
    CString& operator=(TCHAR ch);

    CString& operator+=(const CString& other);
    CString& operator+=(LPCTSTR text);
    CString& operator+=(TCHAR ch);

    operator LPCTSTR() const { return text_.c_str(); }
    LPCTSTR GetString() const { return text_.c_str(); }

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    // Index outside 0..length-1 gives 0 here, where the library would assert.
    TCHAR GetAt(int index) const;
    TCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, TCHAR ch);

    int Compare(LPCTSTR text) const;
    int CompareNoCase(LPCTSTR text) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(LPCTSTR charSet) const;

    int Find(TCHAR ch, int start = 0) const;
    int Find(LPCTSTR sub, int start = 0) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR charSet) const;

    // Both return how many were replaced.
    int Replace(LPCTSTR oldText, LPCTSTR newText);
    int Replace(TCHAR oldChar, TCHAR newChar);
    int Remove(TCHAR ch);
    int Insert(int index, LPCTSTR text);
    int Insert(int index, TCHAR ch);
    int Delete(int index, int count = 1);

    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(LPCTSTR chars);
    CString& TrimLeft(LPCTSTR chars);
    CString& TrimRight(LPCTSTR chars);

    // printf-style as the platform's wide run-time reads it: %s and %c take TCHAR text,
    // %S and %C narrow (UTF-8) text. A format the formatter refuses leaves the string empty.
    void Format(LPCTSTR format, ...);
    void FormatV(LPCTSTR format, va_list args);
    void AppendFormat(LPCTSTR format, ...);
    void AppendFormatV(LPCTSTR format, va_list args);

    // The string of the program's resources; FALSE (string unchanged) when there is none.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE instance, UINT id);

    // Room for at least minLength characters and a terminator; ReleaseBuffer takes the text
    // back up to newLength, or up to the first zero when newLength is -1.
    LPTSTR GetBuffer(int minLength);
    LPTSTR GetBuffer();
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length);
    void Truncate(int length);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, TCHAR b);
    friend CString operator+(TCHAR a, const CString& b);

private:
    std::basic_string<TCHAR> text_;
};

typedef CString CStringW;

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCTSTR b);
bool operator==(LPCTSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCTSTR b);
bool operator!=(LPCTSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
