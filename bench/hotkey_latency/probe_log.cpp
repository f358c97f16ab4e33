// SPDX-License-Identifier: MIT
#include "probe_log.hpp"

#include <fstream>
#include <iterator>
#include <sstream>

namespace glimra::bench {

// Turns the text the probe appends into timed marks and finds marks by name and time. read_new
// continues at the byte offset left by the last read and takes whole lines only, so a line still
// being written waits for the next call. first_mark and first_value then search the returned marks
// in file order.
std::vector<ProbeLog::Mark> ProbeLog::read_new() {
    std::vector<Mark> marks;
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return marks;
    in.seekg(m_offset);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t complete = text.rfind('\n');
    if (complete == std::string::npos) return marks;
    // With 100 new bytes and the last newline at index 79 the offset moves by 80, and the other 20
    // bytes are read again next time.
    m_offset += long(complete + 1);
    std::istringstream lines(text.substr(0, complete + 1));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        Mark mark;
        long long ns = 0;
        if (!(words >> mark.name >> ns)) continue;
        mark.at = Clock::time_point(std::chrono::nanoseconds(ns));
        std::string item;
        while (words >> item) {
            const auto eq = item.find('=');
            if (eq != std::string::npos)
                mark.values[item.substr(0, eq)] = std::stod(item.substr(eq + 1));
        }
        marks.push_back(std::move(mark));
    }
    return marks;
}

std::optional<Clock::time_point> first_mark(const std::vector<ProbeLog::Mark>& marks,
                                            const std::string& name, Clock::time_point since) {
    for (const auto& m : marks) {
        if (m.name == name && m.at >= since) return m.at;
    }
    return std::nullopt;
}

std::optional<double> first_value(const std::vector<ProbeLog::Mark>& marks, const std::string& name,
                                  const std::string& key, Clock::time_point since) {
    for (const auto& m : marks) {
        if (m.name != name || m.at < since) continue;
        // A matching mark without the key does not end the search; a later one may have it.
        if (const auto it = m.values.find(key); it != m.values.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace glimra::bench
