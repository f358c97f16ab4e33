// SPDX-License-Identifier: MIT
#pragma once
// One capture request measured from outside: from the request to the covering window's
// MapNotify and to the moment the sampled pixels show the dimmed frozen image.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "hotkey_latency/targets.hpp"
#include "hotkey_latency/watcher.hpp"

namespace glimra::bench {

struct RunTimes {
    std::optional<double> map_ms;     // request -> MapNotify of the covering window
    std::optional<double> pixels_ms;  // request -> dimmed frozen image on screen
    Clock::time_point fired_at;
    std::string problem;  // empty when the image was seen, whole, and nothing else
    // Samples of the lines (Watcher::sample_lines) that showed, before the whole dimmed image:
    // part live desktop and part frozen image (a torn paint), or colours that are neither (a
    // blank, grey or stale frame); and after it, in the hold that follows, anything else.
    int torn = 0, other = 0, after = 0;
    // Whole-screen samples (Watcher::sample_grid) before the whole dimmed image that showed
    // part of the screen bare and the rest dimmed; a grid point that was neither counts as
    // `other`.
    int mixed = 0;
    int grid_samples = 0;
    // The longest time between two samples from the request to the end of the hold, and
    // from the request to the whole dimmed image, ms.
    double longest_gap_ms = 0, gap_to_shown_ms = 0;
    std::string first_after;  // where the first sample of the hold that differed did
};

// What a program's capture window shows at the sample points once it has settled.
struct Calibration {
    std::vector<Rgb> raw;
    std::vector<Rgb> shown;
    double first_ms = 0;  // request -> settled image, for this first (cold) capture
};

// The colour a program's capture window shows over a pattern colour; empty when not known.
using DimRule = std::function<Rgb(Rgb)>;

// How long a run keeps watching the lines once the whole dimmed image is there: a program
// that hands over from one painter to another (Glimra's native picture to its page) must not
// show anything else meanwhile.
inline constexpr std::chrono::milliseconds hold_after_shown{1500};

class Measure {
public:
    Measure(Watcher& watcher, Trigger& trigger) : m_watcher(watcher), m_trigger(trigger) {}

    // Fires once and waits for the screen to show `expected` (or, without a rule, to change)
    // and then hold still for 400 ms.
    std::optional<Calibration> calibrate(const Target& target, const DimRule& expected,
                                         std::string& error);
    // Fires once over the pattern whose sample points show `raw` and times it; `dim` gives the
    // dimmed colour of every point and line pixel. Anything else (the previous capture of
    // another pattern variant among it) fails the run.
    // With `at_once` the request goes as soon as the bare pattern shows, without the usual
    // pause for the program to settle: the request right after a sign of readiness.
    RunTimes run(const Target& target, const std::vector<Rgb>& raw, const DimRule& dim,
                 bool at_once = false);
    // Escape, then waits until the raw pattern is back; false if it is not within 7 s. When the
    // first Escape is lost (the capture window lacks the keyboard focus) it gives the focus to
    // the covering window and sends Escape again; such misses are counted.
    bool close(const std::vector<Rgb>& raw);
    [[nodiscard]] int escape_misses() const { return m_escape_misses; }
    // The first grid points (at most four) of `now` that are not `want`, both of the grid's
    // points that `keep` keeps.
    [[nodiscard]] std::string describe_difference(const std::vector<Rgb>& now,
                                                  const std::vector<Rgb>& want,
                                                  const std::vector<bool>& keep) const;
    [[nodiscard]] const std::string& last_focus() const { return m_last_focus; }

private:
    bool wait_raw(const std::vector<Rgb>& raw, std::chrono::milliseconds timeout);
    struct Steady {
        std::optional<std::vector<Rgb>> shown;  // the settled image
        Clock::time_point since;                // when it first showed
        std::vector<Rgb> last_seen;             // the last changed screen, for the error
    };
    Steady wait_steady(const std::vector<Rgb>& raw, const std::optional<std::vector<Rgb>>& want);

    Watcher& m_watcher;
    Trigger& m_trigger;
    int m_escape_misses = 0;
    std::string m_last_focus;
};

// Glimra's dim layer rgba(10,14,25,0.48) composited over a colour.
Rgb glimra_dimmed(Rgb c);

// out = k * in + b per channel, fitted over the points, to describe another program's dimming.
struct DimFit {
    double k = 0, b_r = 0, b_g = 0, b_b = 0, worst = 0;
};
DimFit fit_dim(const Calibration& calibration);

// The dimmed colour of any pattern colour: Glimra's known dim, else the fit learnt from the
// program's first capture.
DimRule dim_rule(const Target& target, const Calibration& calibration);

}  // namespace glimra::bench
