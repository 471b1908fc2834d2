/*
 * Turns the text of a script or header into tokens, one for each call of next(), and converts
 * strings between UTF-8 and UTF-16. The read position, the line counter and the line-start flag
 * are shared by three ways of reading: taking tokens, skipping to a directive, and taking the rest
 * of a line. Whichever moves past a newline must also count it, or later error positions drift.
 * Faults in the text are thrown as RcError with file and line, while rcUtf8ToUtf16 returns false
 * and leaves the message to its caller.
 */
#include "lexer.h"

#include <cstring>

// A default token has no file and prints as "?:0".
std::string RcToken::where() const {
    return (file ? *file : std::string("?")) + ":" + std::to_string(line);
}

void rcFail(const RcToken& at, const std::string& message) {
    throw RcError(at.where() + ": " + message);
}

void rcFail(const std::string& file, int line, const std::string& message) {
    throw RcError(file + ":" + std::to_string(line) + ": " + message);
}

// The file name is shared with the tokens by reference count, so a token can outlive its lexer and
// still say where it came from.
RcLexer::RcLexer(std::string file, std::string text)
    : file_(std::make_shared<const std::string>(std::move(file))), text_(std::move(text)) {
    // A byte-order mark is allowed in front of a UTF-8 script.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
}

// Gives the byte as 0 to 255, or -1 past the end. Without the unsigned cast, bytes from 0x80 up
// could be negative, clash with the end mark and be invalid arguments for isalpha and its kin.
int RcLexer::peekc(size_t ahead) const {
    return pos_ + ahead < text_.size() ? static_cast<unsigned char>(text_[pos_ + ahead]) : -1;
}

// Returns false at a directive's line end (the newline is left for the caller).
bool RcLexer::skipSpace(bool directive, bool* sawNewline) {
    for (;;) {
        const int c = peekc();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == 0x1A) {
            ++pos_;
        } else if (c == '\\' && (peekc(1) == '\n' || (peekc(1) == '\r' && peekc(2) == '\n'))) {
            // A backslash before a line end joins the two lines, in a directive too. The line is
            // still counted, and with CR LF there are three bytes to pass instead of two.
            pos_ += peekc(1) == '\n' ? 2 : 3;
            ++line_;
        } else if (c == '\n') {
            if (directive) return false;
            ++pos_;
            ++line_;
            lineStart_ = true;
            *sawNewline = true;
        } else if (c == '/' && peekc(1) == '/') {
            while (peekc() != -1 && peekc() != '\n') ++pos_;
        } else if (c == '/' && peekc(1) == '*') {
            // Kept because line_ moves on inside the comment: an unclosed one is reported where it
            // opens. Newlines in a comment are counted but neither end a directive nor set
            // lineStart_.
            const int startLine = line_;
            pos_ += 2;
            while (!(peekc() == '*' && peekc(1) == '/')) {
                if (peekc() == -1) rcFail(*file_, startLine, "unterminated comment");
                if (peekc() == '\n') ++line_;
                ++pos_;
            }
            pos_ += 2;
        } else {
            return true;
        }
    }
}

// Skips space, then chooses by the first character: string, identifier, number, two-character
// punctuator, single one. Line and line-start flag are read after the space, so they describe the
// token's own place.
RcToken RcLexer::next(bool directive) {
    RcToken t;
    t.file = file_;
    const size_t before = pos_;
    bool newline = false;
    const bool more = skipSpace(directive, &newline);
    t.spaceBefore = pos_ != before;
    t.line = line_;
    t.lineStart = lineStart_;
    if (!more) {
        // skipSpace stopped on the newline without taking it. It is taken here, after t.line was
        // set, so the token carries the number of the line it ends.
        ++pos_;
        ++line_;
        lineStart_ = true;
        t.kind = RcTok::Newline;
        return t;
    }
    const int c = peekc();
    if (c == -1) {
        // A directive on a last line without a newline still gets its Newline token; the next call
        // outside a directive then gives End.
        t.kind = directive ? RcTok::Newline : RcTok::End;
        return t;
    }
    lineStart_ = false;
    // Tested before identifiers, or the L of a wide string would come out as a name.
    if (c == '"' || (c == 'L' && peekc(1) == '"')) {
        const bool wide = c == 'L';
        pos_ += wide ? 2 : 1;
        lexString(&t, wide);
        return t;
    }
    if (isalpha(c) || c == '_') {
        size_t end = pos_;
        while (end < text_.size() &&
               (isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_'))
            ++end;
        t.kind = RcTok::Ident;
        t.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        return t;
    }
    if (isdigit(c)) {
        // Takes letters along with the digits, so that 12ab is one bad number and not 12 followed
        // by a name.
        size_t end = pos_;
        while (end < text_.size() && isalnum(static_cast<unsigned char>(text_[end]))) ++end;
        t.kind = RcTok::Number;
        t.text = text_.substr(pos_, end - pos_);
        pos_ = end;
        // Suffixes such as UL are cut from this copy only; t.text keeps the number as written.
        std::string digits = t.text;
        while (!digits.empty() && strchr("lLuU", digits.back())) digits.pop_back();
        // A leading 0 does not mean octal: 010 is ten. A bare "0x" is too short for the hex test,
        // stays decimal and fails at the x.
        int base = 10;
        size_t i = 0;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            i = 2;
        }
        uint64_t v = 0;
        if (i == digits.size()) rcFail(t, "bad number '" + t.text + "'");
        for (; i < digits.size(); ++i) {
            const char d = digits[i];
            int dv = isdigit(static_cast<unsigned char>(d))    ? d - '0'
                     : isxdigit(static_cast<unsigned char>(d)) ? (tolower(d) - 'a' + 10)
                                                               : 99;
            // One test covers both cases: a to f in a decimal number give 10 to 15, and other
            // letters give 99.
            if (dv >= base) rcFail(t, "bad number '" + t.text + "'");
            v = v * base + dv;
            // Checked after each digit, so v is at most 0xFFFFFFFF before the next step and 64
            // bits cannot overflow.
            if (v > 0xFFFFFFFFull) rcFail(t, "number '" + t.text + "' does not fit in 32 bits");
        }
        t.number = static_cast<uint32_t>(v);
        return t;
    }
    // Tried before the single characters, or << would come out as two tokens.
    static const char* const kPunct2[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>"};
    for (const char* p : kPunct2)
        if (c == p[0] && peekc(1) == p[1]) {
            t.kind = RcTok::Punct;
            t.text = p;
            pos_ += 2;
            return t;
        }
    if (c < 0x80 && strchr(",|&(){}+-*/%~!<>^#.=?:;", c)) {
        t.kind = RcTok::Punct;
        t.text = std::string(1, static_cast<char>(c));
        ++pos_;
        return t;
    }
    char buf[32];
    snprintf(buf, sizeof buf,
             c >= 0x21 && c < 0x7F ? "unexpected character '%c'" : "unexpected byte 0x%02X", c);
    rcFail(t, buf);
}

// Called with the position just past the opening quote, and leaves it just past the closing one.
void RcLexer::lexString(RcToken* t, bool wide) {
    t->kind = RcTok::String;
    t->wide = wide;
    // Plain text is collected as UTF-8 and converted in runs; escapes give code units directly.
    std::string run;
    auto flush = [&] {
        if (!rcUtf8ToUtf16(run, &t->str)) rcFail(*t, "string is not valid UTF-8");
        run.clear();
    };
    for (;;) {
        const int c = peekc();
        if (c == -1 || c == '\n') rcFail(*t, "unterminated string");
        ++pos_;
        if (c == '"') {
            if (peekc() == '"') {  // "" stands for one quote
                ++pos_;
                run += '"';
                continue;
            }
            break;
        }
        if (c != '\\') {
            run += static_cast<char>(c);
            continue;
        }
        const int e = peekc();
        if (e == -1 || e == '\n') rcFail(*t, "unterminated string");
        ++pos_;
        char16_t unit = 0;
        switch (e) {
        case 'n': unit = u'\n'; break;
        case 't': unit = u'\t'; break;
        case 'r': unit = u'\r'; break;
        case 'a': unit = 7; break;
        case 'b': unit = 8; break;
        case 'f': unit = 12; break;
        case 'v': unit = 11; break;
        case '\\': unit = u'\\'; break;
        case '"': unit = u'"'; break;
        case '\'': unit = u'\''; break;
        case '?': unit = u'?'; break;
        case 'x':
        case 'X': {
            // Narrow strings take two hex digits, wide strings four: a code unit either way.
            const int max = wide ? 4 : 2;
            // "\x41B" is the unit 0x41 and a plain B in a narrow string, but the single unit
            // 0x041B in a wide one.
            int n = 0;
            uint32_t v = 0;
            while (n < max && peekc() != -1 && isxdigit(peekc())) {
                const int d = peekc();
                v = v * 16 + (isdigit(d) ? d - '0' : tolower(d) - 'a' + 10);
                ++pos_;
                ++n;
            }
            if (n == 0) rcFail(*t, "\\x without hex digits");
            unit = static_cast<char16_t>(v);
            break;
        }
        default:
            // Up to three octal digits, the first already in `e`: \101 gives 65.
            if (e >= '0' && e <= '7') {
                uint32_t v = e - '0';
                for (int n = 1; n < 3 && peekc() >= '0' && peekc() <= '7'; ++n)
                    v = v * 8 + (text_[pos_++] - '0');
                unit = static_cast<char16_t>(v);
                break;
            }
            rcFail(*t, std::string("unknown escape '\\") +
                           (e >= 0x21 && e < 0x7F ? std::string(1, static_cast<char>(e))
                                                  : std::string("?")) +
                           "'");
        }
        // Plain text collected before the escape must go out first, or it would land after the
        // escape's unit. A UTF-8 sequence therefore cannot continue across an escape.
        flush();
        t->str += unit;
    }
    flush();
}

// Stops on the '#' without taking it, so next() returns it as a token that starts a line. No
// tokens are made of the skipped text, so characters that next() would refuse do no harm here.
bool RcLexer::skipToDirective() {
    for (;;) {
        while (peekc() == ' ' || peekc() == '\t' || peekc() == '\r' || peekc() == '\f') ++pos_;
        if (peekc() == -1) return false;
        if (peekc() == '#') {
            lineStart_ = true;
            return true;
        }
        // Skip the line, minding comments and strings so that a '#' inside them is not a directive.
        while (peekc() != -1 && peekc() != '\n') {
            const int c = peekc();
            if (c == '/' && peekc(1) == '/') {
                while (peekc() != -1 && peekc() != '\n') ++pos_;
            } else if (c == '/' && peekc(1) == '*') {
                pos_ += 2;
                // A comment left open is no error here: it runs to the end of the text, and the
                // outer loop then returns false.
                while (peekc() != -1 && !(peekc() == '*' && peekc(1) == '/')) {
                    if (peekc() == '\n') ++line_;
                    ++pos_;
                }
                if (peekc() != -1) pos_ += 2;
            } else if (c == '"') {
                ++pos_;
                // Stops at the line end as well, so an unpaired quote cannot swallow the lines
                // after it. A backslash takes the next character along, so \" does not close the
                // string, but never a newline, which must be counted.
                while (peekc() != -1 && peekc() != '\n' && peekc() != '"')
                    pos_ += peekc() == '\\' && peekc(1) != '\n' && peekc(1) != -1 ? 2 : 1;
                if (peekc() == '"') ++pos_;
            } else {
                ++pos_;
            }
        }
        if (peekc() == '\n') {
            ++pos_;
            ++line_;
        }
    }
}

// Works on raw characters, so a backslash in a path is kept and not read as an escape.
std::string RcLexer::restOfLine() {
    std::string out;
    while (peekc() != -1 && peekc() != '\n') {
        if (peekc() == '/' && (peekc(1) == '/' || peekc(1) == '*')) break;
        out += static_cast<char>(peekc());
        ++pos_;
    }
    // Whatever follows (a comment) is skipped as the directive's end.
    bool dummy = false;
    // A block comment may run over several lines; skipSpace counts them, and the loop below drops
    // whatever follows it on its last line.
    skipSpace(true, &dummy);
    while (peekc() != -1 && peekc() != '\n') ++pos_;
    if (peekc() == '\n') {
        ++pos_;
        ++line_;
        lineStart_ = true;
    }
    while (!out.empty() && isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    size_t b = 0;
    while (b < out.size() && isspace(static_cast<unsigned char>(out[b]))) ++b;
    return out.substr(b);
}

// On failure `out` keeps what was appended before the bad sequence.
bool rcUtf8ToUtf16(const std::string& in, std::u16string* out) {
    for (size_t i = 0; i < in.size();) {
        const unsigned char c = in[i];
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // i + extra is the index of the last byte this sequence needs, so one cut off by the end
        // of the string is refused before it is read.
        if (extra > 0 && i + extra >= in.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = in[i + k];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // The smallest code point each length may carry. It refuses overlong forms such as C0 80
        // for NUL; surrogates and values above 0x10FFFF are refused with them.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its low ten
            // bits, 0x200, give DE00.
            cp -= 0x10000;
            *out += static_cast<char16_t>(0xD800 + (cp >> 10));
            *out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return true;
}

std::string rcUtf16ToUtf8(const std::u16string& in) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        // Only a high surrogate followed by a low one is joined, and ++i then passes the low one.
        // A lone surrogate goes through the three-byte form below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[++i] - 0xDC00);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
