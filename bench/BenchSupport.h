#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

/// Median wall time of `runs` calls of `run`, in milliseconds; `prepare` runs
/// before each call, outside the timing.
inline double medianMs(int runs, const std::function<void()>& run, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (prepare)
            prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
