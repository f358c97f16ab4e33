#pragma once
// Repeats a piece of work and reports the median and the fastest run in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace glimra::bench {

struct Timing {
    double median_ms = 0;
    double min_ms = 0;
};

template <typename F>
Timing time_runs(int runs, F&& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

// Keeps the compiler from dropping work whose result is not otherwise used.
template <typename T>
void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace glimra::bench
