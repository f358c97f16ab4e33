// SPDX-License-Identifier: MIT
#include "split.hpp"

#include <cstdio>

#include "hotkey_latency/stats.hpp"

namespace glimra::bench {

namespace {

struct Marks {
    std::map<std::string, Clock::time_point> at;
    std::map<std::string, double> page;
};

Marks first_marks(const std::vector<ProbeLog::Mark>& marks, Clock::time_point fired) {
    Marks out;
    for (const auto& m : marks) {
        if (m.at < fired || out.at.contains(m.name)) continue;
        out.at[m.name] = m.at;
        if (m.name == "frozen") out.page = m.values;
    }
    return out;
}

}  // namespace

Split split_run(const RunTimes& t, const std::vector<ProbeLog::Mark>& marks) {
    const Marks m = first_marks(marks, t.fired_at);
    auto at = [&](const char* name) -> std::optional<Clock::time_point> {
        const auto it = m.at.find(name);
        if (it == m.at.end()) return std::nullopt;
        return it->second;
    };
    auto between = [&](std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
        return a && b ? std::optional<double>(ms_between(*a, *b)) : std::nullopt;
    };
    auto page = [&](const char* key) -> std::optional<double> {
        const auto it = m.page.find(key);
        if (it == m.page.end()) return std::nullopt;
        return it->second;
    };
    const auto fired = std::optional(t.fired_at);
    const auto handler = between(at("scheme_request"), at("scheme_finished"));
    const auto wait = page("onload_wait");
    const auto draws = page("all_draws");
    const auto first = page("first_draw");
    const auto in_onload = page("handler");
    Split s;
    s.push_back({"key", "key press -> program has the key", between(fired, at("key_received"))});
    s.push_back({"dispatch", "key -> grab starts", between(at("key_received"), at("grab_begin"))});
    s.push_back({"segment", "of which the shared segment is made",
                 between(at("shm_attach_begin"), at("shm_attach_end"))});
    s.push_back({"xshm", "XShmGetImage", between(at("grab_begin"), at("grab_end"))});
    s.push_back({"encode", "BMP header, store, place, emit", between(at("grab_end"), at("emit"))});
    s.push_back({"backdrop", "emit -> native picture made and set",
                 between(at("emit"), at("backdrop_set"))});
    s.push_back(
        {"to_show", "picture set -> show()", between(at("backdrop_set"), at("show_begin"))});
    s.push_back(
        {"request", "emit -> image request arrives", between(at("emit"), at("scheme_request"))});
    s.push_back({"handler", "image handler (native)", handler});
    s.push_back({"transfer", "into the page (src -> onload)",
                 wait && handler ? std::optional(*wait - *handler) : std::nullopt});
    s.push_back({"decode", "decode + first drawImage", first});
    s.push_back({"draws", "other drawImage calls",
                 draws && first ? std::optional(*draws - *first) : std::nullopt});
    s.push_back({"onload_rest", "rest of onload handler",
                 in_onload && draws ? std::optional(*in_onload - *draws) : std::nullopt});
    std::optional<double> page_end;
    if (const auto req = between(fired, at("scheme_request")); req && wait && in_onload) {
        page_end = *req + *wait + *in_onload;
    }
    const auto show = between(fired, at("show_begin"));
    s.push_back({"ready", "overlay_ready -> show() (page clock, 1 ms)",
                 show && page_end ? std::optional(*show - *page_end) : std::nullopt});
    s.push_back({"show", "show() call", between(at("show_begin"), at("show_end"))});
    const auto map = t.map_ms;
    const auto show_end = between(fired, at("show_end"));
    s.push_back({"map", "show() -> MapNotify",
                 map && show_end ? std::optional(*map - *show_end) : std::nullopt});
    s.push_back({"paint", "MapNotify -> pixels on screen",
                 map && t.pixels_ms ? std::optional(*t.pixels_ms - *map) : std::nullopt});
    s.push_back({"total", "total (key press -> pixels)", t.pixels_ms});
    return s;
}

void print_split(const std::string& title, const std::string& op, const std::string& size,
                 const std::vector<Split>& runs) {
    if (runs.empty()) return;
    std::printf("\n%s, over %zu runs\n", title.c_str(), runs.size());
    std::printf("  %-44s %10s %10s\n", "step", "median", "min");
    for (std::size_t i = 0; i < runs.front().size(); ++i) {
        std::vector<double> values;
        for (const auto& run : runs) {
            if (run[i].ms) values.push_back(*run[i].ms);
        }
        const Step& step = runs.front()[i];
        const auto s = summarise(values);
        if (!s) {
            std::printf("  %-44s %10s %10s\n", step.label, "n/a", "n/a");
            continue;
        }
        std::printf("  %-44s %7.1f ms %7.1f ms\n", step.label, s->median, s->min);
        std::printf("SPLIT op=%s size=%s step=%s median=%.1f min=%.1f label=%s\n", op.c_str(),
                    size.c_str(), step.id, s->median, s->min, step.label);
    }
}

}  // namespace glimra::bench
