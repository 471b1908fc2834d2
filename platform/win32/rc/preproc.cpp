/*
 * Turns script text into one stream of tokens, carrying out directives and replacing macros on the
 * way. After start() puts the script on stack_, next() takes from pending_ first and reads the
 * file on top of the stack when that is empty. An #include pushes a file, so its tokens come
 * before the rest of the includer's, and the end of a file pops it. Conditions belong to their
 * file, while macros_ and undefined_ are shared by all files and change as directives are met, so
 * order matters.
 */
#include "preproc.h"

#include "constants.h"
#include "expr.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

constexpr int kMaxIncludeDepth = 32;
// Ends a macro that leads back to itself: with #define A A each new A is one level deeper, and the
// use at depth 64 fails.
constexpr int kMaxExpansionDepth = 64;
// A script whose macros grow past this is refused instead of filling memory.
constexpr size_t kMaxExpandedTokens = 200000;

// Headers of the platform: their constants are known without reading them.
const char* const kSystemHeaders[] = {"winres.h",  "afxres.h",   "winresrc.h", "windows.h",
                                      "winuser.h", "commctrl.h", "winver.h",   "richedit.h",
                                      "dlgs.h",    "winnt.h"};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

bool readRealFile(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    if (f.bad()) return false;
    *out = s.str();
    return true;
}

// Feeds the tokens of one #if line to rcEvalExpr. Past the last token peek() and take() keep
// answering a Newline that has the place of the directive, so a condition cut short still has a
// line to report.
class VectorSource : public RcTokenSource {
public:
    VectorSource(std::vector<RcToken> tokens, const RcToken& end)
        : tokens_(std::move(tokens)), end_(end) {
        end_.kind = RcTok::Newline;
    }
    const RcToken& peek() override { return pos_ < tokens_.size() ? tokens_[pos_] : end_; }
    RcToken take() override { return pos_ < tokens_.size() ? tokens_[pos_++] : end_; }
    bool done() const { return pos_ >= tokens_.size(); }

private:
    std::vector<RcToken> tokens_;
    size_t pos_ = 0;
    RcToken end_;
};

// The platform's constants as macro bodies, made once for every script.
const std::map<std::string, std::vector<RcToken>>& constants() {
    static const auto* table = [] {
        auto* t = new std::map<std::string, std::vector<RcToken>>;
        for (int i = 0; i < kRcConstantCount; ++i) {
            const RcConstant& c = kRcConstants[i];
            RcToken n;
            n.kind = RcTok::Number;
            // The sign is dropped in 64 bits because -2147483648 has no positive int32_t; its
            // magnitude 2147483648 still fits uint32_t.
            n.number =
                static_cast<uint32_t>(c.value < 0 ? -static_cast<int64_t>(c.value) : c.value);
            n.text = std::to_string(n.number);
            std::vector<RcToken>& body = (*t)[c.name];
            // The number is stored without its sign, so -5 becomes the four tokens ( - 5 ). The
            // parentheses keep it one operand wherever the name is used in an expression.
            if (c.value < 0) {
                RcToken p;
                p.kind = RcTok::Punct;
                for (const char* x : {"(", "-"}) {
                    p.text = x;
                    body.push_back(p);
                }
                body.push_back(n);
                p.text = ")";
                body.push_back(p);
            } else {
                body.push_back(n);
            }
        }
        return t;
    }();
    return *table;
}

}  // namespace

std::string rcDirOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string rcJoin(const std::string& dir, const std::string& name) {
    if (dir.empty() || (!name.empty() && name[0] == '/')) return name;
    return dir + "/" + name;
}

RcPreprocessor::RcPreprocessor(const RcOptions& options, std::vector<std::string>* deps)
    : read_(options.readFile ? options.readFile : readRealFile),
      includeDirs_(options.includeDirs),
      deps_(deps) {
    // A definition splits at its first '=': LEVEL=2 gives the body 2, KZ_FUZZ alone gives 1, and
    // NAME= gives an empty body. The name is lexed by itself and must be one identifier, so "A
    // B=1" and "=1" are refused.
    for (const std::string& d : options.defines) {
        const size_t eq = d.find('=');
        const std::string name = d.substr(0, eq);
        RcLexer nameLexer("<command line>", name);
        const RcToken id = nameLexer.next(true);
        if (id.kind != RcTok::Ident || nameLexer.next(true).kind != RcTok::Newline)
            throw RcError("<command line>: bad definition '" + d + "'");
        RcLexer lexer("<command line>",
                      eq == std::string::npos ? std::string("1") : d.substr(eq + 1));
        define(name, lineTokens(lexer));
    }
}

bool RcPreprocessor::read(const std::string& path, std::string* out) const {
    return read_(path, out);
}

void RcPreprocessor::start(const std::string& path, std::string text) {
    stack_.push_back({std::make_unique<RcLexer>(path, std::move(text)), false, {}});
    last_.file = stack_.back().lexer->file();
    last_.line = 1;
}

std::vector<RcToken> RcPreprocessor::lineTokens(RcLexer& lexer) {
    std::vector<RcToken> out;
    for (RcToken t = lexer.next(true); t.kind != RcTok::Newline; t = lexer.next(true))
        out.push_back(std::move(t));
    return out;
}

// An #if must close in the file that opened it. The place of the end is copied to last_ before
// pop_back(), which destroys s; the script itself is popped last, so End points at its end.
void RcPreprocessor::endOfSource() {
    Source& s = stack_.back();
    if (!s.conds.empty()) rcFail(*s.lexer->file(), s.conds.back().line, "#if without #endif");
    last_.file = s.lexer->file();
    last_.line = s.lexer->line();
    stack_.pop_back();
}

RcToken RcPreprocessor::nextRaw() {
    for (;;) {
        if (stack_.empty()) {
            RcToken end = last_;
            end.kind = RcTok::End;
            return end;
        }
        Source& s = stack_.back();
        const bool active = s.conds.empty() || s.conds.back().active;
        // In a skipped block or a header, whatever stands between directives is passed over.
        // Directives are still read there, since an #else or #endif may end the block and a
        // header's #defines count.
        if ((!active || s.header) && !s.lexer->skipToDirective()) {
            endOfSource();
            continue;
        }
        RcToken t = s.lexer->next(false);
        if (t.kind == RcTok::End) {
            endOfSource();
            continue;
        }
        if (t.is("#") && t.lineStart) {
            directive();
            continue;
        }
        last_ = t;
        return t;
    }
}

// The script's definition wins over the platform's, and #undef hides a platform constant until a
// later #define takes the name out of undefined_. A macro with an empty body still counts as
// defined, because the pointer is not null.
const std::vector<RcToken>* RcPreprocessor::macro(const std::string& name) const {
    auto it = macros_.find(name);
    if (it != macros_.end()) return &it->second;
    if (undefined_.count(name)) return nullptr;
    auto c = constants().find(name);
    return c != constants().end() ? &c->second : nullptr;
}

// The caller must have found use.text with macro() first, as the result is dereferenced here. With
// a queue in front, the body goes before what follows the use, so the names in it are looked up in
// turn.
void RcPreprocessor::expand(const RcToken& use, std::vector<RcToken>* out,
                            std::deque<RcToken>* front) {
    const std::vector<RcToken>& body = *macro(use.text);
    if (use.depth >= kMaxExpansionDepth)
        rcFail(use, "macro '" + use.text + "' expands without end");
    // Depth alone does not bound the size: twenty macros that each name the next one twice stay
    // under 64 levels but make over a million tokens. The count runs over the whole script, #if
    // lines included, and is checked before copying.
    expanded_ += body.size();
    if (expanded_ > kMaxExpandedTokens) rcFail(use, "macros expand to too many tokens");
    std::vector<RcToken> copy = body;
    // The copies take the place of the use, so errors point at the line that used the macro, not
    // at its #define.
    for (RcToken& t : copy) {
        t.file = use.file;
        t.line = use.line;
        t.depth = use.depth + 1;
        t.lineStart = false;
    }
    if (out) out->insert(out->end(), copy.begin(), copy.end());
    if (front) front->insert(front->begin(), copy.begin(), copy.end());
}

RcToken RcPreprocessor::next() {
    for (;;) {
        RcToken t;
        if (pending_.empty()) {
            t = nextRaw();
        } else {
            t = std::move(pending_.front());
            pending_.pop_front();
        }
        // With IDC_FIELD as 1001 and IDC_SECOND as (IDC_FIELD + 1), a use of IDC_SECOND puts (
        // IDC_FIELD + 1 ) in pending_, and the loop then hands out ( 1001 + 1 ) token by token.
        if (t.kind == RcTok::Ident && macro(t.text)) {
            expand(t, nullptr, &pending_);
            continue;
        }
        return t;
    }
}

bool RcPreprocessor::evalCondition(const RcToken& at, std::vector<RcToken> line) {
    // `defined` is answered before expansion; identifiers left afterwards are 0, as in C.
    std::deque<RcToken> work(line.begin(), line.end());
    std::vector<RcToken> out;
    // With LEVEL as 2 and FOO unknown, defined(FOO) || LEVEL > 1 becomes 0 || 2 > 1, which is
    // true. The test for defined comes before the macro test, so the name it asks about is not
    // expanded.
    while (!work.empty()) {
        RcToken t = std::move(work.front());
        work.pop_front();
        if (t.kind == RcTok::Ident && t.text == "defined") {
            const bool paren = !work.empty() && work.front().is("(");
            if (paren) work.pop_front();
            if (work.empty() || work.front().kind != RcTok::Ident)
                rcFail(t, "'defined' needs a name");
            RcToken name = std::move(work.front());
            work.pop_front();
            if (paren) {
                if (work.empty() || !work.front().is(")"))
                    rcFail(name, "')' expected after defined(" + name.text);
                work.pop_front();
            }
            t.kind = RcTok::Number;
            t.number = defined(name.text) ? 1 : 0;
            t.text = std::to_string(t.number);
            out.push_back(t);
        } else if (t.kind == RcTok::Ident && macro(t.text)) {
            expand(t, nullptr, &work);
        } else {
            out.push_back(std::move(t));
        }
    }
    if (out.empty()) rcFail(at, "#if without a condition");
    VectorSource src(std::move(out), at);
    const int32_t v = rcEvalExpr(src, [](const RcToken&) { return 0; });
    if (!src.done()) rcFail(src.peek(), "unexpected '" + src.peek().text + "' in #if");
    return v != 0;
}

void RcPreprocessor::directive() {
    Source& s = stack_.back();
    RcLexer& lexer = *s.lexer;
    const bool active = s.conds.empty() || s.conds.back().active;
    const RcToken name = lexer.next(true);
    if (name.kind == RcTok::Newline) return;  // a lone '#'
    if (name.kind != RcTok::Ident) {
        if (!active) {
            lexer.restOfLine();
            return;
        }
        rcFail(name, "directive name expected after '#'");
    }
    const std::string& n = name.text;
    if (n == "if" || n == "ifdef" || n == "ifndef") {
        if (!active) {
            lexer.restOfLine();
            // Marked as taken so that no #elif or #else of this nested block can open it while the
            // block around it is skipped.
            s.conds.push_back({false, true, false, name.line});
            return;
        }
        std::vector<RcToken> line = lineTokens(lexer);
        bool v;
        if (n == "if") {
            v = evalCondition(name, std::move(line));
        } else {
            if (line.size() != 1 || line[0].kind != RcTok::Ident)
                rcFail(name, "#" + n + " needs one name");
            v = defined(line[0].text) == (n == "ifdef");
        }
        s.conds.push_back({v, v, false, name.line});
        return;
    }
    // Handled before the check for a skipped block, or nothing could end one. Under #if 0, #elif
    // 1, #else the pair active, taken goes false, false, then true, true, then false, true.
    if (n == "elif" || n == "else" || n == "endif") {
        if (s.conds.empty()) rcFail(name, "#" + n + " without #if");
        Cond& c = s.conds.back();
        if (n == "endif") {
            lineTokens(lexer);
            s.conds.pop_back();
            return;
        }
        if (c.sawElse) rcFail(name, "#" + n + " after #else");
        if (n == "else") {
            lineTokens(lexer);
            c.sawElse = true;
            c.active = !c.taken;
            c.taken = true;
            return;
        }
        // A branch has already been chosen, so the condition is not evaluated and cannot fail.
        if (c.taken) {
            lexer.restOfLine();
            c.active = false;
            return;
        }
        c.active = evalCondition(name, lineTokens(lexer));
        c.taken = c.active;
        return;
    }
    if (!active) {
        lexer.restOfLine();
        return;
    }
    if (n == "define") {
        std::vector<RcToken> line = lineTokens(lexer);
        if (line.empty() || line[0].kind != RcTok::Ident) rcFail(name, "#define needs a name");
        if (line[0].text == "defined") rcFail(name, "'defined' cannot be defined");
        // Only a bracket that touches the name makes parameters: #define A (1) is accepted with
        // the body ( 1 ).
        if (line.size() > 1 && line[1].is("(") && !line[1].spaceBefore)
            rcFail(name, "macros with parameters are not supported: " + line[0].text);
        const std::string macro = line[0].text;
        line.erase(line.begin());
        define(macro, std::move(line));
    } else if (n == "undef") {
        std::vector<RcToken> line = lineTokens(lexer);
        if (line.size() != 1 || line[0].kind != RcTok::Ident) rcFail(name, "#undef needs one name");
        macros_.erase(line[0].text);
        undefined_.insert(line[0].text);
    } else if (n == "include") {
        // The rest of the line is read first, because include() puts the new file on the stack.
        // That push may move the vector's elements, so s must not be used after this call.
        include(name, lexer.restOfLine());
    } else if (n == "pragma") {
        std::vector<RcToken> line = lineTokens(lexer);
        if (line.size() == 1 && line[0].kind == RcTok::Ident && line[0].text == "once") return;
        if (!line.empty() && line[0].kind == RcTok::Ident && line[0].text == "code_page") {
            if (line.size() == 4 && line[1].is("(") && line[2].kind == RcTok::Number &&
                line[3].is(")") && line[2].number == 65001)
                return;
            rcFail(name, "only #pragma code_page(65001) is supported: scripts are UTF-8");
        }
        rcFail(name, "unknown #pragma");
    } else if (n == "error") {
        rcFail(name, "#error " + lexer.restOfLine());
    } else {
        rcFail(name, "unknown directive #" + n);
    }
}

void RcPreprocessor::include(const RcToken& at, const std::string& target) {
    if (target.size() >= 2 && target.front() == '<' && target.back() == '>')
        return;  // a system header
    if (target.size() < 2 || target.front() != '"' || target.find('"', 1) != target.size() - 1)
        rcFail(at, "#include needs \"file\" or <file>");
    std::string file = target.substr(1, target.size() - 2);
    // The script is written for Windows: either separator, doubled or not.
    std::string path;
    for (size_t i = 0; i < file.size(); ++i) {
        if (file[i] == '\\') {
            if (i + 1 < file.size() && file[i + 1] == '\\') ++i;
            path += '/';
        } else {
            path += file[i];
        }
    }
    if (path.empty()) rcFail(at, "#include of an empty name");
    const std::string base = lower(
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1));
    for (const char* h : kSystemHeaders)
        if (base == h) return;
    // The script itself counts, so 31 files can be nested below it; a file that keeps including
    // itself ends here.
    if (stack_.size() >= kMaxIncludeDepth) rcFail(at, "#include nested too deeply");
    std::vector<std::string> candidates = {rcJoin(rcDirOf(*at.file), path)};
    if (path[0] != '/')
        for (const std::string& d : includeDirs_) candidates.push_back(rcJoin(d, path));
    // The includer's folder comes first, then the include folders in order, and the first file
    // that can be read wins. An absolute path has one candidate, since rcJoin() returns it as it
    // is.
    for (const std::string& c : candidates) {
        std::string text;
        if (!read_(c, &text)) continue;
        deps_->push_back(c);
        const std::string ext = lower(base.substr(
            base.find_last_of('.') == std::string::npos ? base.size() : base.find_last_of('.')));
        // Headers give their #defines only; an included script gives its resources too.
        const bool header = !(ext == ".rc" || ext == ".rc2" || ext == ".dlg");
        stack_.push_back({std::make_unique<RcLexer>(c, std::move(text)), header, {}});
        return;
    }
    rcFail(at, "cannot open include file '" + file + "'");
}
