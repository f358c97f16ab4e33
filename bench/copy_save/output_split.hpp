// SPDX-License-Identifier: MIT
#pragma once
// The times of one copy and one save as the benchmark sees them, and their split into steps
// from the timing probe's marks when Glimra runs with it preloaded.
#include <optional>
#include <string>
#include <vector>

#include "hotkey_latency/probe_log.hpp"
#include "hotkey_latency/split.hpp"

namespace glimra::bench {

struct CopyTimes {
    Clock::time_point enter;                     // Enter pressed on the selection
    std::optional<double> owner, offered, read;  // ms after Enter
    std::size_t bytes = 0;
    std::string problem;
};

struct SaveTimes {
    Clock::time_point asked, enter;  // Ctrl+S, Return in the dialog
    std::optional<double> dialog;    // ms after Ctrl+S
    std::optional<double> written;   // ms after Return
    std::size_t bytes = 0;
    std::string problem;
};

Split copy_split(const CopyTimes& t, const std::vector<ProbeLog::Mark>& marks);
Split save_split(const SaveTimes& t, const std::vector<ProbeLog::Mark>& marks);

}  // namespace glimra::bench
