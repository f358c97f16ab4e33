// SPDX-License-Identifier: MIT
#include "stage.hpp"

#include <algorithm>

namespace glimra::bench {

Stage::Stage(Display* d)
    : display(d),
      width(DisplayWidth(d, DefaultScreen(d))),
      height(DisplayHeight(d, DefaultScreen(d))),
      size(std::to_string(width) + "x" + std::to_string(height)),
      rest{RootPattern::tile / 2, height - RootPattern::tile / 2},
      pattern(d, width, height, Texture::Flat, 2),
      watcher(d, pattern.sample_points(rest)),
      trigger(d, rest),
      measure(watcher, trigger) {}

std::vector<Rgb> Stage::raw() const {
    std::vector<Rgb> out;
    for (const Point p : watcher.points()) out.push_back(pattern.colour_at(p));
    return out;
}

std::optional<std::vector<Target>> targets_named(const std::string& names) {
    std::vector<Target> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        const auto target = target_named(names.substr(start, comma - start));
        if (!target) return std::nullopt;
        out.push_back(*target);
        start = comma + 1;
    }
    return out;
}

bool parse_flags(int argc, char** argv, const FlagHandlers& handlers) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto it = std::ranges::find_if(
            handlers, [&](const auto& handler) { return handler.first == argv[i]; });
        if (it == handlers.end()) return false;
        it->second(argv[i + 1]);
    }
    return true;
}

}  // namespace glimra::bench
