#include "expr.h"

namespace {

// Nesting beyond this is refused rather than risking the stack on a hostile script.
constexpr int kMaxDepth = 200;

int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

struct Eval {
    RcTokenSource& src;
    const RcIdentValue& ident;
    int depth = 0;

    bool at(const char* p) { return src.peek().is(p); }

    int32_t primary() {
        RcToken t = src.take();
        if (t.kind == RcTok::Number) return wrap(t.number);
        if (t.kind == RcTok::Ident) return ident(t);
        if (t.is("(")) {
            const int32_t v = full();
            if (!at(")")) rcFail(src.peek(), "')' expected");
            src.take();
            return v;
        }
        if (t.kind == RcTok::End || t.kind == RcTok::Newline) rcFail(t, "expression expected");
        rcFail(t, "expression expected before '" +
                      (t.kind == RcTok::String ? std::string("\"") : t.text) + "'");
    }

    int32_t unary() {
        if (++depth > kMaxDepth) rcFail(src.peek(), "expression nested too deeply");
        int32_t v;
        if (at("-")) {
            src.take();
            v = wrap(-static_cast<int64_t>(unary()));
        } else if (at("+")) {
            src.take();
            v = unary();
        } else if (at("~")) {
            src.take();
            v = ~unary();
        } else if (at("!")) {
            src.take();
            v = !unary();
        } else {
            v = primary();
        }
        --depth;
        return v;
    }

    int32_t mul() {
        int32_t v = unary();
        while (at("*") || at("/") || at("%")) {
            RcToken op = src.take();
            const int32_t r = unary();
            if (op.text == "*") {
                v = wrap(static_cast<int64_t>(v) * r);
            } else {
                if (r == 0) rcFail(op, "division by zero");
                v = op.text == "/" ? wrap(static_cast<int64_t>(v) / r)
                                   : wrap(static_cast<int64_t>(v) % r);
            }
        }
        return v;
    }
    int32_t add() {
        int32_t v = mul();
        while (at("+") || at("-")) {
            const bool plus = src.take().text == "+";
            const int32_t r = mul();
            v = wrap(plus ? static_cast<int64_t>(v) + r : static_cast<int64_t>(v) - r);
        }
        return v;
    }
    int32_t shift() {
        int32_t v = add();
        while (at("<<") || at(">>")) {
            const bool left = src.take().text == "<<";
            const int32_t r = add();
            const uint32_t n = static_cast<uint32_t>(r) & 31;
            v = left ? wrap(static_cast<uint64_t>(static_cast<uint32_t>(v)) << n) : (v >> n);
        }
        return v;
    }
    int32_t rel() {
        int32_t v = shift();
        while (at("<") || at(">") || at("<=") || at(">=")) {
            const std::string op = src.take().text;
            const int32_t r = shift();
            v = op == "<" ? v < r : op == ">" ? v > r : op == "<=" ? v <= r : v >= r;
        }
        return v;
    }
    int32_t eq() {
        int32_t v = rel();
        while (at("==") || at("!=")) {
            const bool same = src.take().text == "==";
            const int32_t r = rel();
            v = same ? v == r : v != r;
        }
        return v;
    }
    int32_t band() {
        int32_t v = eq();
        while (at("&")) {
            src.take();
            v &= eq();
        }
        return v;
    }
    int32_t bxor() {
        int32_t v = band();
        while (at("^")) {
            src.take();
            v ^= band();
        }
        return v;
    }
    int32_t bor() {
        int32_t v = bxor();
        while (at("|")) {
            src.take();
            v |= bxor();
        }
        return v;
    }
    int32_t land() {
        int32_t v = bor();
        while (at("&&")) {
            src.take();
            const int32_t r = bor();
            v = v && r;
        }
        return v;
    }
    int32_t full() {
        if (++depth > kMaxDepth) rcFail(src.peek(), "expression nested too deeply");
        int32_t v = land();
        while (at("||")) {
            src.take();
            const int32_t r = land();
            v = v || r;
        }
        --depth;
        return v;
    }
};

}  // namespace

int32_t rcEvalExpr(RcTokenSource& src, const RcIdentValue& ident) {
    Eval e{src, ident};
    return e.full();
}

int32_t rcEvalTerm(RcTokenSource& src, const RcIdentValue& ident) {
    Eval e{src, ident};
    return e.bxor();
}
