// SPDX-License-Identifier: MIT
#pragma once
// The lines the timing probe (probe/glimra_probe.cpp) appends to its file:
// "name monotonic-ns [key=value ...]".
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "x11kit/display.hpp"

namespace glimra::bench {

// Reads what the probe appended since the last read.
class ProbeLog {
public:
    explicit ProbeLog(std::string path) : m_path(std::move(path)) {}
    struct Mark {
        std::string name;
        Clock::time_point at;
        std::map<std::string, double> values;  // "key=value" details, in ms
    };
    std::vector<Mark> read_new();

private:
    std::string m_path;
    long m_offset = 0;
};

// The first mark of that name at or after `since`.
std::optional<Clock::time_point> first_mark(const std::vector<ProbeLog::Mark>& marks,
                                            const std::string& name, Clock::time_point since);
// A value from the first mark of that name at or after `since` that has it.
std::optional<double> first_value(const std::vector<ProbeLog::Mark>& marks, const std::string& name,
                                  const std::string& key, Clock::time_point since);

}  // namespace glimra::bench
