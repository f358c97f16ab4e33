// SPDX-License-Identifier: MIT
#pragma once
// The split of one Glimra capture into its steps, from the lines the timing probe
// (probe/glimra_probe.cpp) appended to its file during the run, and the watcher's own times;
// and the table that prints such splits.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hotkey_latency/measure.hpp"
#include "hotkey_latency/probe_log.hpp"

namespace glimra::bench {

// Steps in order, in milliseconds; a step whose marks are missing has no value.
struct Step {
    const char* id;
    const char* label;
    std::optional<double> ms;
};
using Split = std::vector<Step>;
Split split_run(const RunTimes& times, const std::vector<ProbeLog::Mark>& marks);

// One line per step with median and minimum over the runs, and a SPLIT line for scripts.
void print_split(const std::string& title, const std::string& op, const std::string& size,
                 const std::vector<Split>& runs);

}  // namespace glimra::bench
