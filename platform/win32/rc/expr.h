// Integer expressions of #if lines and of resource statements, as C evaluates them
// in 32 bits.
#pragma once

#include "lexer.h"

#include <cstdint>
#include <functional>

class RcTokenSource {
public:
    virtual ~RcTokenSource() = default;
    virtual const RcToken& peek() = 0;
    virtual RcToken take() = 0;
};

// The value an identifier left after macro expansion stands for (or an RcError).
using RcIdentValue = std::function<int32_t(const RcToken&)>;

// A whole expression, down to || .
int32_t rcEvalExpr(RcTokenSource& src, const RcIdentValue& ident);
// An expression without | and the operators below it: one term of a style.
int32_t rcEvalTerm(RcTokenSource& src, const RcIdentValue& ident);
