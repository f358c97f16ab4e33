// SPDX-License-Identifier: MIT
#pragma once
// Repeats a piece of work and reports the median and the fastest run in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace glimra::bench {

struct Timing {
    double median_ms = 0;
    double min_ms = 0;
    double cpu_ms = 0;  // median CPU time of the process over all its threads
};

inline double cpu_now_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <typename F>
Timing time_runs(int runs, F&& work) {
    std::vector<double> ms, cpu;
    for (int i = 0; i < runs; ++i) {
        const double cpu_start = cpu_now_ms();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        cpu.push_back(cpu_now_ms() - cpu_start);
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.front(), cpu[cpu.size() / 2]};
}

// Keeps the compiler from dropping work whose result is not otherwise used.
template <typename T>
void keep(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

}  // namespace glimra::bench
