// Structured exception handling for the kernel stand-in. Nothing in the simulated kernel
// raises (a probe that fails leaves its MDL unlocked instead), so a guarded section runs
// its body and never its handler; the forms stay those of the real compiler. `__try` is
// the C++ run-time's own spelling of `try` as well, so the two definitions agree.
#pragma once

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

struct _KSEH_RAISED {};

// The formatter would split the macro from its parameter.
// clang-format off
#define __try try
#define __except(filter) catch (const _KSEH_RAISED&)
// clang-format on
