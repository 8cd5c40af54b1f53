#pragma once
// What a target's entry point read of the code it is named after: the members a reader
// listed, the lines or values it decoded, the names it found. The replay of the seeds
// (replay/replay_main.cpp) counts it for each seed and fails on a seed that reached nothing:
// a target whose inputs stop short of its code (a file it cannot open, a header a reader no
// longer takes) would otherwise pass every run and test nothing.
#include <cstddef>

inline size_t& FuzzReachedCount() {
    static size_t count = 0;
    return count;
}

// The entry point reached `n` more of what its target tests.
inline void FuzzReached(size_t n = 1) { FuzzReachedCount() += n; }
