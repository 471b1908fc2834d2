// UTF-8 <-> UTF-16 conversion shared by the stand-in (internal; not for the system).
// Strict: overlong forms, encoded surrogates, values past U+10FFFF and unpaired
// surrogates are errors.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

// Decodes one character from at most `avail` bytes (a terminating NUL also stops it).
// Returns the bytes used, or 0 when the sequence is invalid.
size_t win32Utf8Decode(const char* s, size_t avail, char32_t* out);
// Same for UTF-16 units; returns the units used (1 or 2), or 0.
size_t win32Utf16Decode(const char16_t* s, size_t avail, char32_t* out);
// Encoders; return the units written (buffers must hold 4 bytes / 2 units).
size_t win32Utf8Encode(char32_t c, char* out);
size_t win32Utf16Encode(char32_t c, char16_t* out);

bool win32Utf8ToUtf16(std::string_view in, std::u16string* out);
bool win32Utf16ToUtf8(std::u16string_view in, std::string* out);
