// SPDX-License-Identifier: MIT
// Hotkey (or tray click) to overlay on screen with the dimmed frozen image, for Glimra and
// Flameshot in the same X session, runs interleaved. Prints every run, then median and minimum.
//   bench_hotkey_latency [--runs N] [--targets glimra,flameshot-tray,flameshot-gui] [--probe FILE]
// With --probe (glimra started with probe/glimra_probe.cpp preloaded) it also prints the split.
// Run inside a session with the programs started (bench/hotkey_latency/session.sh does that).
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "hotkey_latency/measure.hpp"
#include "hotkey_latency/split.hpp"
#include "hotkey_latency/stage.hpp"
#include "hotkey_latency/stats.hpp"

using namespace glimra::bench;

namespace {

struct Options {
    int runs = 10;
    std::vector<Target> targets;
    std::string probe;  // the timing probe's file when glimra runs with it preloaded
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    std::string names = "glimra,flameshot-tray,flameshot-gui";
    const bool known =
        parse_flags(argc, argv,
                    {{"--runs", [&](const char* v) { options.runs = std::max(1, std::atoi(v)); }},
                     {"--targets", [&](const char* v) { names = v; }},
                     {"--probe", [&](const char* v) { options.probe = v; }}});
    if (!known) return std::nullopt;
    auto targets = targets_named(names);
    if (!targets) return std::nullopt;
    options.targets = std::move(*targets);
    return options;
}

// Flameshot's dimming is learnt from its first capture; Glimra's is known and checked by every
// run, its first one included.
void describe(const Target& target, const Calibration& cal) {
    std::printf("  %-15s first capture after start: %.1f ms to the settled image\n",
                target.name.c_str(), cal.first_ms);
    const DimFit fit = fit_dim(cal);
    std::printf("  %-15s steady image = %.3f x pattern + (%.1f,%.1f,%.1f), worst residual %.1f\n",
                target.name.c_str(), fit.k, fit.b_r, fit.b_g, fit.b_b, fit.worst);
}

// The first (cold) capture after the program's start. Glimra's is a run like the others, so a
// torn, blank or grey first paint fails it; Flameshot's also learns what it shows.
struct First {
    Calibration cal;
    std::optional<RunTimes> run;  // Glimra's
};

std::optional<First> first_capture(Trigger& trigger, Measure& measure, const Target& target,
                                   const std::vector<Rgb>& raw) {
    if (const auto missing = trigger.wait_ready(target)) {
        std::fprintf(stderr, "%s: %s\n", target.name.c_str(), missing->c_str());
        return std::nullopt;
    }
    First first;
    if (target.kind == TargetKind::GlimraHotkey) {
        first.run = measure.run(target, raw, glimra_dimmed);
        if (!first.run->pixels_ms) {
            std::fprintf(stderr, "%s: first capture: %s\n", target.name.c_str(),
                         first.run->problem.c_str());
            return std::nullopt;
        }
        first.cal.raw = raw;
        first.cal.first_ms = *first.run->pixels_ms;
        std::printf("  %-15s first capture after start: %.1f ms to the whole dimmed image  %s\n",
                    target.name.c_str(), first.cal.first_ms, first.run->problem.c_str());
    } else {
        std::string error;
        auto cal = measure.calibrate(target, DimRule(), error);
        if (!cal) {
            std::fprintf(stderr, "%s: %s\n", target.name.c_str(), error.c_str());
            return std::nullopt;
        }
        first.cal = std::move(*cal);
        describe(target, first.cal);
    }
    if (!measure.close(raw)) {
        std::fprintf(stderr, "%s: the capture did not close on Escape\n", target.name.c_str());
        return std::nullopt;
    }
    return first;
}

// Escape and the wait for the bare pattern; says when Escape went astray.
bool close_capture(Measure& measure, const Target& target, const std::vector<Rgb>& raw) {
    const int misses = measure.escape_misses();
    const bool closed = measure.close(raw);
    if (measure.escape_misses() > misses) {
        std::printf("        Escape missed %s: the keyboard focus was on %s\n", target.name.c_str(),
                    measure.last_focus().c_str());
    }
    std::fflush(stdout);
    if (!closed)
        std::fprintf(stderr, "%s: the capture did not close on Escape\n", target.name.c_str());
    return closed;
}

struct Series {
    std::vector<double> map, pixels;
    std::optional<double> first;  // the first capture after start
    std::string first_problem;
    int failed = 0;
    int torn = 0, other = 0;  // runs that showed a torn paint, or anything else
    int mixed = 0;            // whole-screen samples part bare and part dimmed, all runs
    int grid_samples = 0;
    double longest_gap_ms = 0;          // the longest time between two samples in any run
    std::vector<double> gaps_to_shown;  // each run's longest, from the request to the image
};

void print_summary(const std::string& size, const std::vector<Target>& targets,
                   std::map<std::string, Series>& series) {
    std::printf("\n%-15s %4s %14s %14s %14s %14s %14s %6s %5s %5s %5s %14s %8s\n", "program", "n",
                "pixels median", "pixels min", "pixels max", "map median", "map min", "failed",
                "mixed", "torn", "other", "first", "gap max");
    for (const auto& target : targets) {
        Series& s = series[target.name];
        const auto px = summarise(s.pixels);
        const auto mp = summarise(s.map);
        const auto gs = summarise(s.gaps_to_shown);
        std::printf(
            "%-15s %4zu %11.1f ms %11.1f ms %11.1f ms %11.1f ms %11.1f ms %6d %5d %5d %5d %11.1f "
            "ms %5.1f ms\n",
            target.name.c_str(), px ? px->count : 0, px ? px->median : 0, px ? px->min : 0,
            px ? px->max : 0, mp ? mp->median : 0, mp ? mp->min : 0, s.failed, s.mixed, s.torn,
            s.other, s.first.value_or(-1), s.longest_gap_ms);
        // first_failed: the first capture showed something else before or after its image.
        std::printf(
            "RESULT size=%s target=%s n=%zu pixels_median=%.1f pixels_min=%.1f pixels_max=%.1f "
            "map_median=%.1f map_min=%.1f failed=%d torn=%d other=%d first=%.1f "
            "first_failed=%d mixed=%d grid_samples=%d gap_max=%.1f gap_to_image_median=%.1f "
            "gap_to_image_max=%.1f\n",
            size.c_str(), target.name.c_str(), px ? px->count : 0, px ? px->median : 0,
            px ? px->min : 0, px ? px->max : 0, mp ? mp->median : 0, mp ? mp->min : 0, s.failed,
            s.torn, s.other, s.first.value_or(-1), s.first_problem.empty() ? 0 : 1, s.mixed,
            s.grid_samples, s.longest_gap_ms, gs ? gs->median : 0, gs ? gs->max : 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: %s [--runs N] [--targets glimra,flameshot-tray,flameshot-gui] [--probe FILE]\n",
            argv[0]);
        return 2;
    }
    auto display = open_display();
    if (!display) {
        std::fprintf(stderr, "%s\n", display.error().c_str());
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // windows come and go
    Stage stage(display->get());
    const std::string& size = stage.size;
    Watcher& watcher = stage.watcher;
    Trigger& trigger = stage.trigger;
    Measure& measure = stage.measure;
    auto raw = [&] { return stage.raw(); };

    std::printf(
        "screen %s, %zu sample points, a grid of %zu over the whole screen, %d runs per "
        "program\n",
        size.c_str(), watcher.points().size(), watcher.grid_points().size(), options->runs);
    std::map<std::string, Calibration> calibrations;
    std::map<std::string, Series> series;
    ProbeLog probe(options->probe);
    std::vector<Split> splits, first_splits;
    for (const auto& target : options->targets) {
        auto first = first_capture(trigger, measure, target, raw());
        if (!first) return 1;
        Series& s = series[target.name];
        s.first = first->cal.first_ms;
        if (first->run) {
            s.first_problem = first->run->problem;
            if (!options->probe.empty()) {
                first_splits.push_back(split_run(*first->run, probe.read_new()));
            }
        }
        calibrations[target.name] = std::move(first->cal);
    }
    for (int round = 1; round <= options->runs; ++round) {
        stage.pattern.show(round);
        const std::vector<Rgb> now = raw();
        for (const auto& target : options->targets) {
            const Calibration& cal = calibrations[target.name];
            const RunTimes t = measure.run(target, now, dim_rule(target, cal));
            if (!options->probe.empty() && target.kind == TargetKind::GlimraHotkey && t.pixels_ms) {
                splits.push_back(split_run(t, probe.read_new()));
            }
            Series& s = series[target.name];
            // A run that showed anything but the live desktop and then the whole dimmed image
            // has failed, whatever its time.
            if (t.pixels_ms && t.problem.empty())
                s.pixels.push_back(*t.pixels_ms);
            else
                ++s.failed;
            if (t.torn) ++s.torn;
            if (t.other || t.after) ++s.other;
            s.mixed += t.mixed;
            s.grid_samples += t.grid_samples;
            s.longest_gap_ms = std::max(s.longest_gap_ms, t.longest_gap_ms);
            if (t.pixels_ms) s.gaps_to_shown.push_back(t.gap_to_shown_ms);
            if (t.map_ms) s.map.push_back(*t.map_ms);
            std::printf(
                "run %2d  %-15s map %7.1f ms   pixels %7.1f ms  gap %4.1f ms (to the image %4.1f)  "
                "%s\n",
                round, target.name.c_str(), t.map_ms.value_or(-1), t.pixels_ms.value_or(-1),
                t.longest_gap_ms, t.gap_to_shown_ms, t.problem.c_str());
            if (!close_capture(measure, target, now)) return 1;
        }
    }
    if (measure.escape_misses() > 0) {
        std::printf("\nEscape missed the capture window %d time(s) in all\n",
                    measure.escape_misses());
    }
    print_summary(size, options->targets, series);
    print_split("split of Glimra's capture at " + size + " (probe preloaded)", "hotkey", size,
                splits);
    print_split("split of Glimra's first capture after start at " + size + " (probe preloaded)",
                "first", size, first_splits);
    return 0;
}
