// The clock and the report every benchmark that sets its figure beside the
// play-field memcpy uses: its own time (set-up left out) over the copy's.
// Included by the frame, scene, present and world benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

// Sums only the stretches between start and stop, so that what a benchmark
// puts back between its rounds costs nothing on the figure.
struct FrameClock {
    double seconds = 0;
    std::chrono::steady_clock::time_point started;
    void start()
    {
        started = std::chrono::steady_clock::now();
    }
    void stop()
    {
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
};

// us is one round's time, memcpy_us the copy's, x_memcpy the one over the other.
inline void reportAgainstMemcpy(benchmark::State &state, double anchor, double seconds, long rounds)
{
    const double perRound = seconds / (double)rounds;
    state.counters["us"] = perRound * 1e6;
    state.counters["memcpy_us"] = anchor * 1e6;
    state.counters["x_memcpy"] = perRound / anchor;
}
