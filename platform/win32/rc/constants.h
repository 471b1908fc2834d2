// The platform's constants a resource script may use without defining them.
#pragma once

#include <cstdint>

struct RcConstant {
    const char* name;
    int32_t value;
};

extern const RcConstant kRcConstants[];
extern const int kRcConstantCount;
