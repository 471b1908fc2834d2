// Tokens of a resource script and of the headers it includes.
#pragma once

#include "model.h"

#include <cstdint>
#include <memory>
#include <string>

enum class RcTok { End, Newline, Ident, Number, String, Punct };

struct RcToken {
    RcTok kind = RcTok::End;
    std::string text;     // identifier, punctuator or the number as written
    uint32_t number = 0;  // value of a number
    std::u16string str;   // decoded string
    bool wide = false;    // L"..."
    bool lineStart = false;
    bool spaceBefore = false;
    std::shared_ptr<const std::string> file;
    int line = 0;
    int depth = 0;  // macro expansion depth

    bool is(const char* p) const { return kind == RcTok::Punct && text == p; }
    std::string where() const;
};

[[noreturn]] void rcFail(const RcToken& at, const std::string& message);
[[noreturn]] void rcFail(const std::string& file, int line, const std::string& message);

class RcLexer {
public:
    RcLexer(std::string file, std::string text);

    // The next token; in a directive a line end is a Newline token, elsewhere it is space.
    RcToken next(bool directive);
    // Skips lines up to the next one that starts with '#' (for inactive blocks and headers);
    // false at the end of the text.
    bool skipToDirective();
    // The rest of the current line, without its comment (for #include).
    std::string restOfLine();

    const std::shared_ptr<const std::string>& file() const { return file_; }
    int line() const { return line_; }

private:
    int peekc(size_t ahead = 0) const;
    bool skipSpace(bool directive, bool* sawNewline);
    void lexString(RcToken* t, bool wide);

    std::shared_ptr<const std::string> file_;
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
    bool lineStart_ = true;
};

// Appends the UTF-16 form of a UTF-8 string; false on bad UTF-8.
bool rcUtf8ToUtf16(const std::string& in, std::u16string* out);
std::string rcUtf16ToUtf8(const std::u16string& in);
