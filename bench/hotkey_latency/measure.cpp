// SPDX-License-Identifier: MIT
#include "measure.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace glimra::bench {

using namespace std::chrono_literals;

namespace {

// Times a capture from outside by comparing sampled screen colours with the bare pattern and with
// its dimmed copy. A first capture goes through calibrate, whose raw and shown colours dim_rule
// can turn into a colour rule. With that rule, run predicts the dimmed image, fires the trigger
// and judges each polling round, and close sends Escape and waits for the bare pattern. The
// methods share one watcher and one trigger. Since run needs the bare pattern on screen before it
// fires, an earlier capture has to be closed first.
bool differs(Rgb a, Rgb b) {
    return !near(a, b, 6);
}

}  // namespace

std::optional<Calibration> Measure::calibrate(const Target& target, const DimRule& expected,
                                              std::string& error) {
    m_trigger.settle();
    // The sample taken next is the reference for the bare screen, so it has to come after this
    // pause and before the first request.
    std::this_thread::sleep_for(200ms);
    Calibration cal{.raw = m_watcher.sample(), .shown = {}, .first_ms = 0};
    std::optional<std::vector<Rgb>> want;
    if (expected) {
        want.emplace();
        // Built from the colours just sampled, so want matches cal.raw index for index. Without a
        // rule it stays empty and wait_steady looks for a change instead.
        for (Rgb c : cal.raw) want->push_back(expected(c));
    }
    // A program that has just started may not take the first request yet; a first capture
    // may also paint late (a cold web engine), hence the long wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_watcher.forget_maps();
        const auto fired = m_trigger.fire(target);
        if (!fired) {
            error = "could not send the request";
            return std::nullopt;
        }
        Steady steady = wait_steady(cal.raw, want);
        if (steady.shown) {
            cal.shown = std::move(*steady.shown);
            // Counts to the first sight of the settled image, not to the end of the hold: fired at
            // 0, first seen at 900 ms and confirmed at 1300 ms gives 900.
            cal.first_ms = ms_between(*fired, steady.since);
            return cal;
        }
        // A screen that changed but never settled as wanted ends the calibration here. Another try
        // is made only when no change was seen at all.
        if (!steady.last_seen.empty()) {
            error = "the capture shows " + to_string(steady.last_seen.front()) +
                    " at the first point, not " +
                    (want ? to_string(want->front()) : std::string("a steady image"));
            return std::nullopt;
        }
    }
    error = "the screen did not change in three tries of 15 s";
    return std::nullopt;
}

// Every point as expected (or, with nothing expected, changed from the raw pattern) and
// unchanged for 400 ms.
Measure::Steady Measure::wait_steady(const std::vector<Rgb>& raw,
                                     const std::optional<std::vector<Rgb>>& want) {
    Steady out;
    std::vector<Rgb> last;
    m_watcher.poll(15s, [&](const std::vector<Rgb>& now, Clock::time_point at) {
        // One differing point is enough for changed, which feeds the error text, while ok needs
        // all points to pass.
        bool changed = false, ok = true;
        for (std::size_t i = 0; i < now.size(); ++i) {
            changed = changed || differs(now[i], raw[i]);
            ok = ok && (want ? near(now[i], (*want)[i], 2) : differs(now[i], raw[i]));
        }
        if (changed) out.last_seen = now;
        if (!ok) {
            // A round that does not fit throws the candidate away, so the 400 ms start again from
            // the next fitting round.
            last.clear();
            return false;
        }
        // Tolerance 0: an image still fading within the limits above restarts the clock with each
        // new colour.
        if (last.empty() || !all_near(now, last, 0)) {
            last = now;
            out.since = at;
            return false;
        }
        if (at - out.since < 400ms) return false;
        out.shown = last;
        return true;
    });
    return out;
}

namespace {

enum class Seen { Live, Shown, Torn, Other };

// What one line shows against the live pattern and its dimmed copy.
Seen classify(const std::vector<Rgb>& now, const std::vector<Rgb>& live,
              const std::vector<Rgb>& dimmed) {
    if (now.size() != live.size() || now.empty()) return Seen::Other;
    std::size_t n_live = 0, n_dimmed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        // The dimmed copy is tried first, so a pixel near both colours counts as dimmed. The
        // verdict therefore needs pattern colours that the dimming moves by more than the
        // tolerance.
        if (near(now[i], dimmed[i], 3)) {
            ++n_dimmed;
        } else if (near(now[i], live[i], 3)) {
            ++n_live;
        } else {
            return Seen::Other;
        }
    }
    // For a line of 200 pixels, 200 dimmed is Shown, 0 dimmed is Live, and 120 dimmed with 80 live
    // is Torn.
    return n_dimmed == now.size() ? Seen::Shown : n_live == now.size() ? Seen::Live : Seen::Torn;
}

// The worst of the lines: a line part live and part dimmed is a torn paint; lines that differ
// from each other only changed between their reads.
Seen classify(const std::vector<std::vector<Rgb>>& now, const std::vector<std::vector<Rgb>>& live,
              const std::vector<std::vector<Rgb>>& dimmed) {
    if (now.size() != live.size()) return Seen::Other;
    bool all_shown = true;
    // Stays Live when whole lines disagree: Shown, Live, Shown gives Live, which run does not
    // count as torn.
    Seen worst = Seen::Live;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Seen seen = classify(now[i], live[i], dimmed[i]);
        if (seen == Seen::Other) return seen;
        if (seen == Seen::Torn) worst = seen;
        all_shown = all_shown && seen == Seen::Shown;
    }
    return all_shown ? Seen::Shown : worst;
}

// False for the grid points within 300 pixels (each way) of the pointer.
std::vector<bool> away_from_pointer(Display* display, const std::vector<Point>& points) {
    Window root = 0, child = 0;
    // Start values far off the screen, so if the call leaves them as they are, no on-screen point
    // is dropped.
    int x = -10000, y = -10000, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask);
    std::vector<bool> keep;
    // One distance above 300 is enough to keep a point. With the pointer at 500,500 the point
    // 790,900 stays and 790,780 goes.
    for (Point p : points) keep.push_back(std::abs(p.x - x) > 300 || std::abs(p.y - y) > 300);
    return keep;
}

std::vector<Rgb> only(const std::vector<Rgb>& values, const std::vector<bool>& keep) {
    // An empty result instead of a partial one, so that values are not paired with the wrong grid
    // points.
    if (values.size() != keep.size()) return {};
    std::vector<Rgb> out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (keep[i]) out.push_back(values[i]);
    }
    return out;
}

}  // namespace

std::string Measure::describe_difference(const std::vector<Rgb>& now, const std::vector<Rgb>& want,
                                         const std::vector<bool>& keep) const {
    std::vector<Point> at;
    // The colours passed in were already thinned by `only`, so the positions are thinned with the
    // same mask to line up with them again.
    for (std::size_t i = 0; i < keep.size(); ++i) {
        if (keep[i]) at.push_back(m_watcher.grid_points()[i]);
    }
    if (now.size() != want.size() || now.size() != at.size()) return "the grid could not be read";
    std::string out;
    int listed = 0;
    for (std::size_t i = 0; i < now.size() && listed < 4; ++i) {
        if (near(now[i], want[i], 3)) continue;
        out += (listed++ ? ", " : "") + std::to_string(at[i].x) + "," + std::to_string(at[i].y) +
               " " + to_string(now[i]) + " not " + to_string(want[i]);
    }
    // All kept grid points fit, so the difference was at a sample point or in a line.
    return out.empty() ? "a point or a line" : out;
}

RunTimes Measure::run(const Target& target, const std::vector<Rgb>& raw, const DimRule& dim,
                      bool at_once) {
    if (!at_once) {
        m_trigger.settle();
        std::this_thread::sleep_for(150ms);
    }
    RunTimes times;
    // Checked even with at_once: a capture still on screen would otherwise be sampled below as the
    // live reference.
    if (!wait_raw(raw, 5s)) {
        times.problem = "the screen did not show the bare pattern before the request";
        return times;
    }
    const auto live = m_watcher.sample_lines();
    std::vector<std::vector<Rgb>> dimmed;
    for (const auto& line : live) {
        dimmed.emplace_back();
        for (Rgb c : line) dimmed.back().push_back(dim(c));
    }
    std::vector<Rgb> shown;
    for (Rgb c : raw) shown.push_back(dim(c));
    // Grid points where Glimra's page shows its magnifier (the live pixels around the
    // pointer, by design) are left out; the pointer rests there through the run.
    const std::vector<bool> keep = away_from_pointer(m_watcher.display(), m_watcher.grid_points());
    const auto grid_bare = only(m_watcher.sample_grid(), keep);
    std::vector<Rgb> grid_dimmed;
    for (Rgb c : grid_bare) grid_dimmed.push_back(dim(c));
    // Has to come before the request, so that the mapping read at the end belongs to this run.
    m_watcher.forget_maps();
    const auto fired = m_trigger.fire(target);
    if (!fired) {
        times.problem = "could not send the request";
        return times;
    }
    times.fired_at = *fired;
    // Restarted right after the request, so the sampling done while preparing the run does not
    // count as a gap.
    m_watcher.forget_gaps();
    std::optional<Clock::time_point> shown_at;
    m_watcher.poll(10s, [&](const std::vector<Rgb>& now, Clock::time_point at) {
        // The grid first: it is the one moment of the whole screen.
        const auto grid_now = only(m_watcher.sample_grid(), keep);
        const GridSeen grid = classify_grid(grid_now, grid_bare, grid_dimmed);
        ++times.grid_samples;
        const Seen seen = classify(m_watcher.sample_lines(), live, dimmed);
        const bool points = all_near(now, shown, 3);
        // From here on the run is in its hold. Any departure from the dimmed image counts, but
        // only the first is described, from the grid sample of this same round.
        if (shown_at) {
            if (seen != Seen::Shown || !points || grid != GridSeen::Dimmed) {
                if (times.after++ == 0)
                    times.first_after = describe_difference(grid_now, grid_dimmed, keep);
            }
            return at - *shown_at >= hold_after_shown;
        }
        // These counters are independent, so one round can raise several. A round that is still
        // wholly bare raises none.
        if (grid == GridSeen::Mixed) ++times.mixed;
        if (seen == Seen::Torn) ++times.torn;
        if (seen == Seen::Other || grid == GridSeen::Other) ++times.other;
        // Lines, points and grid must agree in one round. The gap is copied now because the hold
        // that follows can still raise the longest one.
        if (seen == Seen::Shown && points && grid == GridSeen::Dimmed) {
            shown_at = at;
            times.gap_to_shown_ms = m_watcher.longest_gap_ms();
            times.pixels_ms = ms_between(*fired, at);
        }
        return false;
    });
    // The MapNotify may be taken in the same round as the pixels.
    m_watcher.poll(50ms, [&](const std::vector<Rgb>&, Clock::time_point) {
        return m_watcher.cover_mapped().has_value();
    });
    if (const auto mapped = m_watcher.cover_mapped()) {
        times.map_ms = ms_between(*fired, *mapped);
    }
    times.longest_gap_ms = m_watcher.longest_gap_ms();
    // Goes in first because the texts below are appended to it. It is empty if the image never
    // came, since differences are described only after that.
    if (!times.first_after.empty()) times.problem = "(first after: " + times.first_after + ") ";
    if (!times.pixels_ms) {
        times.problem += "no dimmed frozen image within 10 s";
    } else if (times.torn || times.other || times.after || times.mixed) {
        times.problem += "showed " + std::to_string(times.mixed) + " mixed, " +
                         std::to_string(times.torn) + " torn, " + std::to_string(times.other) +
                         " other and, once shown, " + std::to_string(times.after) +
                         " different samples";
    }
    return times;
}

bool Measure::wait_raw(const std::vector<Rgb>& raw, std::chrono::milliseconds timeout) {
    // The first matching round is enough; unlike wait_steady, this does not ask the picture to
    // hold still.
    return m_watcher.poll(timeout, [&](const std::vector<Rgb>& now, Clock::time_point) {
        return all_near(now, raw, 2);
    });
}

bool Measure::close(const std::vector<Rgb>& raw) {
    Display* display = m_watcher.display();
    m_trigger.settle();
    key_tap(display, XK_Escape);
    bool back = wait_raw(raw, 2s);
    if (!back) {
        ++m_escape_misses;
        // Noted before the focus is moved below, so it tells where the focus was when the first
        // Escape had no effect.
        m_last_focus = describe_focus(display);
        // The covering window is the window manager's frame; keys must go to the client in it.
        if (const Window client = named_window_in(display, m_watcher.cover_window())) {
            XSetInputFocus(display, client, RevertToParent, CurrentTime);
            // Waits until the server has handled the focus change, so the key that follows goes to
            // the new focus.
            XSync(display, False);
        }
        key_tap(display, XK_Escape);
        back = wait_raw(raw, 5s);
    }
    std::this_thread::sleep_for(300ms);  // let the program finish hiding before the next run
    return back;
}

Rgb glimra_dimmed(Rgb c) {
    // White becomes 137,139,145: 255 * 0.52 is 132.6, plus 4.8, 6.72 and 12, then rounded. Black
    // becomes 5,7,12.
    auto mix = [](int v, int dim) { return std::uint8_t(std::lround(v * 0.52 + dim * 0.48)); };
    return Rgb{mix(c.r, 10), mix(c.g, 14), mix(c.b, 25)};
}

DimFit fit_dim(const Calibration& cal) {
    // One slope for all channels, one offset per channel: least squares over every channel value.
    const std::size_t n = cal.raw.size();
    auto chan = [](Rgb c, int i) { return double(i == 0 ? c.r : i == 1 ? c.g : c.b); };
    double mean_in[3]{}, mean_out[3]{};
    for (std::size_t p = 0; p < n; ++p) {
        for (int i = 0; i < 3; ++i) {
            mean_in[i] += chan(cal.raw[p], i) / double(n);
            mean_out[i] += chan(cal.shown[p], i) / double(n);
        }
    }
    double num = 0, den = 0;
    for (std::size_t p = 0; p < n; ++p) {
        for (int i = 0; i < 3; ++i) {
            // Each channel is centred on its own mean, which lets all three share one slope. If 0
            // and 200 show as 10 and 110 in each channel, the means are 100 and 60, the slope is
            // 0.5 and the offset 60 - 50 = 10.
            const double dx = chan(cal.raw[p], i) - mean_in[i];
            num += dx * (chan(cal.shown[p], i) - mean_out[i]);
            den += dx * dx;
        }
    }
    DimFit fit;
    // den is 0 when no channel varies between the points. The slope is then 0 and the offsets are
    // the mean shown colours, so no division by zero happens.
    fit.k = den > 0 ? num / den : 0;
    double* offsets[3] = {&fit.b_r, &fit.b_g, &fit.b_b};
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = mean_out[i] - fit.k * mean_in[i];
    }
    for (std::size_t p = 0; p < n; ++p) {
        for (int i = 0; i < 3; ++i) {
            const double predicted = fit.k * chan(cal.raw[p], i) + *offsets[i];
            // The largest miss over all points and channels, in colour steps, tells how well a
            // straight line describes the dimming.
            fit.worst = std::max(fit.worst, std::abs(predicted - chan(cal.shown[p], i)));
        }
    }
    return fit;
}

DimRule dim_rule(const Target& target, const Calibration& calibration) {
    if (target.kind == TargetKind::GlimraHotkey) return glimra_dimmed;
    const DimFit fit = fit_dim(calibration);
    // The fit is captured by value because the returned rule outlives this call.
    return [fit](Rgb c) {
        auto at = [&](int v, double b) {
            // Clamped before narrowing: with k 0.8 and b 60 an input of 250 gives 260, which is
            // held at 255 instead of wrapping to 4.
            return std::uint8_t(std::clamp(std::lround(fit.k * v + b), 0L, 255L));
        };
        return Rgb{at(c.r, fit.b_r), at(c.g, fit.b_g), at(c.b, fit.b_b)};
    };
}

}  // namespace glimra::bench
