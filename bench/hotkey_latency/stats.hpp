// SPDX-License-Identifier: MIT
#pragma once
// Median and minimum of a handful of timings.
#include <algorithm>
#include <optional>
#include <vector>

namespace glimra::bench {

struct Summary {
    std::size_t count = 0;
    double median = 0, min = 0, max = 0;
};

inline std::optional<Summary> summarise(std::vector<double> values) {
    if (values.empty()) {
        return std::nullopt;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return Summary{n, median, values.front(), values.back()};
}

}  // namespace glimra::bench
