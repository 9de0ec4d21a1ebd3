#pragma once

#include <gtest/gtest.h>

// Whether this build checks the code's assertions: a release build compiles
// them out, and a call that one of them guards then goes on into what it
// guards against instead of stopping.
#ifdef NDEBUG
inline constexpr bool kAssertionsCompiledIn = false;
#else
inline constexpr bool kAssertionsCompiledIn = true;
#endif

// A death test of an assertion is skipped, and reported so, where there is
// no assertion to die on. (The empty branch keeps an else written after the
// macro from binding to its if.)
#define SKIP_WITHOUT_ASSERTIONS()                                                                                      \
    if (kAssertionsCompiledIn)                                                                                         \
    {                                                                                                                  \
    }                                                                                                                  \
    else                                                                                                               \
        GTEST_SKIP() << "assertions are compiled out in this build"
