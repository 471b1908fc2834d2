// The statements of a resource script, read into an RcScript.
#include "constants.h"
#include "expr.h"
#include "icon.h"
#include "preproc.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>

namespace {

// The platform's own style bits, needed here for the defaults that statements imply. WS_CAPTION
// contains the bit of WS_BORDER.
constexpr uint32_t WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_TABSTOP = 0x00010000,
                   WS_GROUP = 0x00020000, WS_BORDER = 0x00800000, WS_POPUP = 0x80000000,
                   WS_SYSMENU = 0x00080000, WS_CAPTION = 0x00C00000, DS_SETFONT = 0x40;

// Keywords match in any case, but only as identifiers: the quoted string "END" does not close a
// block.
bool keyword(const RcToken& t, const char* k) {
    return t.kind == RcTok::Ident && strcasecmp(t.text.c_str(), k) == 0;
}

// Statement, class and the style the platform's compiler gives each control statement.
struct ControlKind {
    const char* keyword;
    // Null for CONTROL alone, whose statement names its class itself; control() and controlText()
    // recognise it by this.
    const char16_t* className;
    // Joined with WS_CHILD and WS_VISIBLE in control().
    uint32_t style;
    // True when a text and a comma come before the id; EDITTEXT and COMBOBOX start with the id.
    bool hasText;
};
// The low bits mean something different for each class: 0x1 centres a Static but makes a Button
// the default one.
constexpr ControlKind kControls[] = {
    {"LTEXT", u"Static", 0x0 | WS_GROUP, true},
    {"RTEXT", u"Static", 0x2 | WS_GROUP, true},
    {"CTEXT", u"Static", 0x1 | WS_GROUP, true},
    {"PUSHBUTTON", u"Button", 0x0 | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", u"Button", 0x1 | WS_TABSTOP, true},
    {"GROUPBOX", u"Button", 0x7, true},
    {"CHECKBOX", u"Button", 0x2 | WS_TABSTOP, true},
    {"AUTOCHECKBOX", u"Button", 0x3 | WS_TABSTOP, true},
    // The compiler gives radio buttons no tab stop: the group's first one carries it.
    {"RADIOBUTTON", u"Button", 0x4, true},
    {"AUTORADIOBUTTON", u"Button", 0x9, true},
    {"EDITTEXT", u"Edit", 0x0 | WS_BORDER | WS_TABSTOP, false},
    {"COMBOBOX", u"ComboBox", 0x1 | WS_TABSTOP, false},
    {"ICON", u"Static", 0x3, true},
    {"CONTROL", nullptr, 0, true},
};

// The classes a CONTROL statement may name without quotes.
constexpr const char16_t* kBareClasses[] = {u"Button",  u"Edit",      u"Static",
                                            u"ListBox", u"ScrollBar", u"ComboBox"};

// Load and memory options of old scripts: accepted and without effect.
constexpr const char* kMemoryOptions[] = {"PRELOAD", "LOADONCALL",  "MOVEABLE", "FIXED",    "PURE",
                                          "IMPURE",  "DISCARDABLE", "SHARED",   "NONSHARED"};

// Widens character by character, which is right for ASCII only; it is used for identifiers and
// decimal numbers.
std::u16string ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Reads statements from the preprocessor's tokens with one token of lookahead. It is itself the
// token source handed to the expression evaluator, so both share that lookahead and a statement
// goes on where its expression stopped. Finished records are appended to the RcScript; the first
// fault throws, so there is no recovery to a later statement.
class Parser : public RcTokenSource {
public:
    Parser(RcPreprocessor& pp, RcScript& out) : pp_(pp), out_(out) {}

    const RcToken& peek() override {
        // The reference returned points into ahead_ and is no longer good after take(), so callers
        // that need the token later copy it.
        if (!ahead_) ahead_ = pp_.next();
        return *ahead_;
    }
    RcToken take() override {
        peek();
        RcToken t = std::move(*ahead_);
        ahead_.reset();
        return t;
    }

    void run() {
        while (peek().kind != RcTok::End) statement();
    }

private:
    [[noreturn]] void unexpected(const RcToken& t, const std::string& wanted) {
        std::string got = t.kind == RcTok::End      ? "the end of the file"
                          : t.kind == RcTok::String ? "a string"
                                                    : "'" + t.text + "'";
        rcFail(t, wanted + " expected, found " + got);
    }

    void expectComma() {
        if (!peek().is(",")) unexpected(peek(), "','");
        take();
    }
    bool optionalComma() {
        if (!peek().is(",")) return false;
        take();
        return true;
    }

    // The callback gives no name a value: it throws either way, with a message of its own for NOT,
    // which only style() accepts.
    int32_t number() {
        return rcEvalExpr(*this, [](const RcToken& t) -> int32_t {
            if (keyword(t, "NOT")) rcFail(t, "NOT belongs in a style");
            rcFail(t, "undefined symbol '" + t.text + "'");
        });
    }
    int32_t number(int32_t lo, int32_t hi, const char* what) {
        // Copied before the expression is read, so a range error points at its start. Both bounds
        // are included.
        const RcToken at = peek();
        const int32_t v = number();
        if (v < lo || v > hi)
            rcFail(at, std::string(what) + " " + std::to_string(v) + " out of range");
        return v;
    }
    // The range is checked before the cast, so 40000 is refused and does not wrap to -25536.
    int16_t coord(const char* what) { return static_cast<int16_t>(number(-32768, 32767, what)); }

    // Terms joined by |, each optionally NOT: applied in order to `initial`.
    uint32_t style(uint32_t initial) {
        // Order counts. From 0x50010000, "NOT 0x10000 | 0x800000" first clears the tab stop and
        // then adds the border, giving 0x50800000; a later term may set again what an earlier NOT
        // cleared.
        uint32_t v = initial;
        for (;;) {
            bool negate = false;
            if (keyword(peek(), "NOT")) {
                take();
                negate = true;
            }
            // Evaluates one term, not a whole expression, so that the | is left for this loop,
            // which has to look for a NOT after it.
            const uint32_t term =
                static_cast<uint32_t>(rcEvalTerm(*this, [](const RcToken& t) -> int32_t {
                    if (keyword(t, "NOT")) rcFail(t, "NOT must start a term of the style");
                    rcFail(t, "undefined symbol '" + t.text + "'");
                }));
            v = negate ? (v & ~term) : (v | term);
            if (!peek().is("|")) return v;
            take();
        }
    }

    std::u16string string(const char* what) {
        if (peek().kind != RcTok::String) unexpected(peek(), what);
        return take().str;
    }
    // Escapes such as \0 can put a NUL into a string; captions, font names, table strings and
    // control texts come through here and may not hold one.
    std::u16string text(const char* what) {
        const RcToken at = peek();
        std::u16string s = string(what);
        if (s.find(u'\0') != std::u16string::npos) rcFail(at, "text holds a NUL character");
        return s;
    }

    // Braces stand for BEGIN and END and may be mixed with them, as only the nesting is compared.
    bool isBegin(const RcToken& t) { return keyword(t, "BEGIN") || t.is("{"); }
    bool isEnd(const RcToken& t) { return keyword(t, "END") || t.is("}"); }
    void begin() {
        if (!isBegin(peek())) unexpected(peek(), "BEGIN");
        take();
    }

    // Starts over after each option, so they may come in any order and repeat.
    void skipMemoryOptions() {
        for (;;) {
            bool found = false;
            for (const char* o : kMemoryOptions) found = found || keyword(peek(), o);
            if (!found) return;
            take();
        }
    }

    uint16_t language() {
        const int32_t primary = number(0, 0x3FF, "language");
        expectComma();
        const int32_t sub = number(0, 0x3F, "sublanguage");
        // Six bits of sublanguage above ten of primary language: 9 and 1 give (1 << 10) | 9 =
        // 0x0409.
        return static_cast<uint16_t>((sub << 10) | primary);
    }

    // LANGUAGE, CHARACTERISTICS and VERSION of one resource; true if one was read.
    bool commonStatement(uint16_t* lang) {
        // The result goes to the caller's variable and not to language_, so it holds for one
        // resource and the next starts from the script's language again. The other two statements
        // are read and dropped.
        if (keyword(peek(), "LANGUAGE")) {
            take();
            *lang = language();
            return true;
        }
        if (keyword(peek(), "CHARACTERISTICS") || keyword(peek(), "VERSION")) {
            take();
            number();
            return true;
        }
        return false;
    }

    void statement() {
        const RcToken first = peek();
        if (keyword(first, "LANGUAGE")) {
            take();
            // A LANGUAGE statement outside a resource holds for the resources after it, until the
            // next one.
            language_ = language();
            return;
        }
        if (keyword(first, "STRINGTABLE")) {
            take();
            stringTable(first);
            return;
        }
        // id TYPE ...: the id is a number, or a name when nothing defines it.
        bool named = false;
        int32_t id = 0;
        if (first.kind == RcTok::Ident) {
            take();
            // A name is no error yet: types that are skipped may have one. Only dialogs and icons
            // insist on a number.
            named = true;
        } else if (first.kind == RcTok::Number || first.is("(") || first.is("-")) {
            id = number();
        } else {
            unexpected(first, "a resource");
        }
        const RcToken type = take();
        if (keyword(type, "DIALOG") || keyword(type, "DIALOGEX") || keyword(type, "ICON")) {
            // Tested before the range, since a name leaves the id at 0 and would be reported as
            // out of range.
            if (named)
                rcFail(first, "resource name '" + first.text +
                                  "' is not a number (is its #define missing?)");
            if (id < 1 || id > 0xFFFF)
                rcFail(first, "resource id " + std::to_string(id) + " out of range");
            if (keyword(type, "ICON"))
                icon(type, id);
            else
                dialog(first, id, keyword(type, "DIALOGEX"));
            return;
        }
        if (type.kind != RcTok::Ident && type.kind != RcTok::Number && type.kind != RcTok::String)
            unexpected(type, "a resource type");
        skipResource(type);
    }

    // A resource this stand-in does not use: its file name or its whole block.
    void skipResource(const RcToken& type) {
        skipMemoryOptions();
        // The fields between VERSIONINFO and its BEGIN are passed over token by token, unchecked.
        if (keyword(type, "VERSIONINFO")) {
            while (!isBegin(peek())) {
                if (peek().kind == RcTok::End) rcFail(type, "VERSIONINFO without BEGIN");
                take();
            }
        } else if (keyword(type, "TOOLBAR")) {
            number();
            expectComma();
            number();
        }
        uint16_t lang = 0;
        while (commonStatement(&lang)) {}
        // A string in this place is the file name of a one-line resource, and the statement ends
        // with it. The file is neither opened nor listed as a dependency.
        if (peek().kind == RcTok::String) {
            take();
            return;
        }
        if (!isBegin(peek())) unexpected(peek(), "a file name or BEGIN after " + type.text);
        take();
        // Starts at 1 for the BEGIN just taken. Nested blocks raise and lower the count, so an
        // inner END does not end the resource.
        for (int depth = 1; depth > 0;) {
            const RcToken t = take();
            if (t.kind == RcTok::End) rcFail(type, "block of " + type.text + " without END");
            if (isBegin(t)) ++depth;
            if (isEnd(t)) --depth;
        }
    }

    void stringTable(const RcToken& at) {
        skipMemoryOptions();
        // The script's language, unless the table has a LANGUAGE statement of its own.
        uint16_t lang = language_;
        while (commonStatement(&lang)) {}
        begin();
        while (!isEnd(peek())) {
            if (peek().kind == RcTok::End) rcFail(at, "STRINGTABLE without END");
            const RcToken where = peek();
            const uint32_t id = static_cast<uint32_t>(number(0, 0xFFFF, "string id"));
            optionalComma();
            RcString s{lang, id, text("string")};
            // The set spans all tables of the script: an id may return in another language, but
            // not in a second table of the same language.
            if (!strings_.insert({lang, id}).second)
                rcFail(where, "string " + std::to_string(id) + " defined twice");
            out_.strings.push_back(std::move(s));
        }
        take();
    }

    void icon(const RcToken& type, int id) {
        skipMemoryOptions();
        const RcToken at = peek();
        std::u16string name16 = string("an icon file name");
        std::string name = rcUtf16ToUtf8(name16);
        // Script paths use backslashes; slashes let the same name be joined to a folder and opened
        // on the build machine.
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.empty()) rcFail(at, "empty icon file name");
        // Relative to the folder of the file that holds the name, which need not be the main
        // script.
        const std::string path = rcJoin(rcDirOf(*at.file), name);
        std::string bytes;
        if (!pp_.read(path, &bytes)) rcFail(at, "cannot open icon file '" + name + "'");
        out_.dependencies.push_back(path);
        RcIcon ico;
        std::string error;
        if (!rcReadIcon(bytes, &ico, &error)) rcFail(at, name + ": " + error);
        ico.id = id;
        ico.language = language_;
        // The same id is allowed once per language. An icon has no LANGUAGE statement of its own
        // here and takes the script's.
        for (const RcIcon& other : out_.icons)
            if (other.id == id && other.language == ico.language)
                rcFail(type, "icon " + std::to_string(id) + " defined twice");
        out_.icons.push_back(std::move(ico));
    }

    void dialog(const RcToken& at, int id, bool ex) {
        RcDialog d;
        d.id = id;
        d.language = language_;
        skipMemoryOptions();
        d.x = coord("x");
        expectComma();
        d.y = coord("y");
        expectComma();
        d.cx = coord("width");
        expectComma();
        d.cy = coord("height");
        if (ex && optionalComma()) number();  // help id
        bool hasStyle = false, hasCaption = false;
        // Held back until the header ends, because CAPTION and FONT add bits to the style and may
        // stand before or after STYLE. hasStyle tells a STYLE of 0 from none at all.
        uint32_t styleValue = 0;
        while (!isBegin(peek())) {
            // A copy, since both commonStatement() and take() use up the lookahead. Header
            // statements may come in any order, and a repeated one replaces the value before it.
            const RcToken t = peek();
            if (commonStatement(&d.language)) continue;
            take();
            if (keyword(t, "STYLE")) {
                styleValue = style(0);
                hasStyle = true;
            } else if (keyword(t, "EXSTYLE")) {
                d.exStyle = style(0);
            } else if (keyword(t, "CAPTION")) {
                d.caption = text("a caption");
                hasCaption = true;
            } else if (keyword(t, "FONT")) {
                d.fontSize = static_cast<uint16_t>(number(1, 0xFFFF, "font size"));
                expectComma();
                d.fontFace = text("a font name");
                d.hasFont = true;
                // Weight, italic and character set belong to DIALOGEX, each optional in turn.
                for (int i = 0; i < 3 && ex && optionalComma(); ++i) number();
            } else if (keyword(t, "MENU") || keyword(t, "CLASS")) {
                rcFail(t, "dialog " + t.text + " statements are not supported");
            } else {
                unexpected(t, "a dialog statement or BEGIN");
            }
        }
        take();
        // As the compiler forms it: the default frame unless STYLE names one, a caption bar
        // with CAPTION, and DS_SETFONT with FONT.
        d.style = hasStyle ? styleValue : (WS_POPUP | WS_BORDER | WS_SYSMENU);
        // Added after STYLE was applied, so a NOT WS_CAPTION there does not remove the bar from a
        // dialog with a CAPTION.
        if (hasCaption) d.style |= WS_CAPTION;
        if (d.hasFont) d.style |= DS_SETFONT;
        while (!isEnd(peek())) {
            if (peek().kind == RcTok::End)
                rcFail(at, "dialog " + std::to_string(id) + " without END");
            d.controls.push_back(control(ex));
        }
        take();
        // Compared only now, because a LANGUAGE statement in the header may have changed
        // d.language.
        for (const RcDialog& other : out_.dialogs)
            if (other.id == id && other.language == d.language)
                rcFail(at, "dialog " + std::to_string(id) + " defined twice");
        out_.dialogs.push_back(std::move(d));
    }

    // Text of a control: a string, or for ICON and CONTROL a resource number ("#n") or name.
    std::u16string controlText(const ControlKind& k) {
        if (peek().kind == RcTok::String) return text("control text");
        // Only ICON and CONTROL go on from here; other statements must have a quoted text.
        if (k.className != nullptr && strcmp(k.keyword, "ICON") != 0)
            unexpected(peek(), "control text");
        // An unquoted name is kept as its own spelling, while the number 105 becomes "#105", the
        // platform's text form of a numeric resource id.
        if (peek().kind == RcTok::Ident) return ascii16(take().text);
        return u"#" + ascii16(std::to_string(number(0, 0xFFFF, "resource id")));
    }

    // A quoted class is taken as written, so custom classes work. An unquoted one must be in the
    // list, in any case, and comes back in the list's spelling: BUTTON gives Button.
    std::u16string controlClass() {
        if (peek().kind == RcTok::String) {
            const RcToken at = peek();
            std::u16string c = take().str;
            if (c.empty()) rcFail(at, "empty control class");
            return c;
        }
        if (peek().kind == RcTok::Ident) {
            const std::string name = peek().text;
            for (const char16_t* c : kBareClasses) {
                std::u16string cls(c);
                if (name.size() == cls.size() &&
                    std::equal(name.begin(), name.end(), cls.begin(),
                               [](char a, char16_t b) { return tolower(a) == tolower(b); })) {
                    take();
                    return cls;
                }
            }
        }
        unexpected(peek(), "a control class");
    }

    // Reads one control statement: text, id, position, size, then optional styles. CONTROL differs
    // in giving its class and style between the id and the position.
    RcControl control(bool ex) {
        const RcToken kw = take();
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControls)
            if (keyword(kw, k.keyword)) kind = &k;
        if (!kind) unexpected(kw, "a control statement or END");
        RcControl c;
        const bool generic = kind->className == nullptr;
        const bool isIcon = strcmp(kind->keyword, "ICON") == 0;
        if (kind->hasText) {
            c.text = controlText(*kind);
            expectComma();
        }
        // No range is set, so -1, the usual id of labels that are never addressed, is accepted.
        c.id = number();
        expectComma();
        if (generic) {
            c.className = controlClass();
            expectComma();
            // Starts from the two bits every control gets, so a NOT WS_VISIBLE in the statement
            // can hide it.
            c.style = style(WS_CHILD | WS_VISIBLE);
            expectComma();
        } else {
            c.className = kind->className;
            c.style = WS_CHILD | WS_VISIBLE | kind->style;
        }
        c.x = coord("x");
        expectComma();
        c.y = coord("y");
        // An icon takes its size from the image unless the statement gives one.
        if (isIcon && !peek().is(",")) return c;
        // From here on both width and height are required, for an icon too: a comma after its y
        // promises the pair.
        expectComma();
        c.cx = coord("width");
        expectComma();
        c.cy = coord("height");
        if (!optionalComma()) return c;
        // The first optional value is the style, applied on top of the defaults so that NOT can
        // take one away. CONTROL has already given its style, so for it the first value is the
        // extended style.
        if (!generic) {
            c.style = style(c.style);
            if (!optionalComma()) return c;
        }
        c.exStyle = style(0);
        if (ex && optionalComma()) number();  // help id
        return c;
    }

    // Both are held by reference and must outlive the parser.
    RcPreprocessor& pp_;
    RcScript& out_;
    std::optional<RcToken> ahead_;  // one token of lookahead
    // Stays 0, the neutral language, until the script has a LANGUAGE statement.
    uint16_t language_ = 0;
    // Language and id of each string read so far, for finding duplicates.
    std::set<std::pair<uint16_t, uint32_t>> strings_;
};

}  // namespace

RcScript rcCompile(const std::string& path, const RcOptions& options) {
    RcScript out;
    // The preprocessor and the parser append to the same dependency list, so headers and icons end
    // up together in it. The script itself is not added here; the command line tool puts it in
    // front.
    RcPreprocessor pp(options, &out.dependencies);
    std::string text;
    // No token exists yet to take a position from, so this error names the file without a line.
    if (!pp.read(path, &text)) throw RcError(path + ": cannot open the script");
    pp.start(path, std::move(text));
    Parser parser(pp, out);
    parser.run();
    return out;
}
