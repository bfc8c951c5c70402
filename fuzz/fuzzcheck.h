#pragma once

// What a fuzz target holds true of the code it feeds: a broken promise ends the run as a crash does, so that
// libFuzzer keeps the input and the replay test fails on it.

#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool holds, const char *promise)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}
