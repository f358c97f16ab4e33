// SPDX-License-Identifier: MIT
#include "copy_save/drive.hpp"

#include <X11/keysym.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "copy_save/png_check.hpp"

// Plays the user of a capture program through synthetic pointer and key input, and checks the
// images that come out. A program is calibrated first; then each run opens a capture, waits until
// its pixels show, drags out the area and sends the copy key or fills in the save dialog. Closing
// the capture ends the run and relies on the state found by calibration. Steps that can fail
// return a text, where an empty one means success. Fixed pauses between inputs give the other
// program time to react.
extern char** environ;

namespace glimra::bench {

using namespace std::chrono_literals;

namespace {

// Moves in ten steps so that the program sees a real drag. From x 100 to 400, step 3 is at 100 +
// 300 * 3 / 10 = 190, and step 10 lands exactly on the end point.
void drag(Display* display, Point from, Point to) {
    move_pointer(display, from);
    std::this_thread::sleep_for(30ms);
    button_event(display, 1, true);
    for (int i = 1; i <= 10; ++i) {
        move_pointer(display,
                     {from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10});
        std::this_thread::sleep_for(15ms);
    }
    button_event(display, 1, false);
    std::this_thread::sleep_for(50ms);
}

// Glimra: a drag from a corner to the opposite one selects exactly the pixels between; the
// whole screen is a drag one pixel short and Alt+arrows, which stop at the screen's edge.
void select_in_glimra(Display* display, const Area& a, int width, int height) {
    const bool whole = a.w == width && a.h == height;
    // The end point lies just outside the area: 1600 x 1000 at (1120, 580) ends at (2720, 1580).
    drag(display, {a.x, a.y}, whole ? Point{width - 1, height - 1} : Point{a.x + a.w, a.y + a.h});
    for (int i = 0; whole && i < 3; ++i) {
        key_chord(display, XK_Alt_L, XK_Right);
        key_chord(display, XK_Alt_L, XK_Down);
        std::this_thread::sleep_for(20ms);
    }
}

// Flameshot: its selection covers the pixels from the press to the release point; Shift+arrows
// grow it by a pixel and stop at the screen's edge.
void select_in_flameshot(Display* display, const Area& a, int width, int height) {
    const bool whole = a.w == width && a.h == height;
    // The end point is the last pixel inside: the same area ends at (2719, 1579).
    drag(display, {a.x, a.y}, {a.x + a.w - 1, a.y + a.h - 1});
    for (int i = 0; whole && i < 3; ++i) {
        key_chord(display, XK_Shift_L, XK_Right);
        key_chord(display, XK_Shift_L, XK_Down);
        std::this_thread::sleep_for(20ms);
    }
}

bool run_xdotool_type(const std::string& text) {
    std::string copy = text;
    char a0[] = "xdotool", a1[] = "type", a2[] = "--delay", a3[] = "2";
    char* argv[] = {a0, a1, a2, a3, copy.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // Succeeds only if xdotool ran and exited with 0; a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<Program> calibrated(Session& s, const Target& target) {
    std::string error;
    // Glimra's dim layer is known, so its capture must show exactly that; Flameshot's is learnt.
    const DimRule rule =
        target.kind == TargetKind::GlimraHotkey ? DimRule(glimra_dimmed) : DimRule();
    auto cal = s.measure.calibrate(target, rule, error);
    // Closing is part of the calibration, since a capture left open would spoil the first run. An
    // empty error text means that this was the step that failed.
    if (!cal || !s.measure.close(cal->raw)) {
        std::fprintf(stderr, "%s: %s\n", target.name.c_str(),
                     error.empty() ? "did not close" : error.c_str());
        return std::nullopt;
    }
    return Program{target, *cal};
}

std::string open_and_select(Session& s, Program& p, const Area& area) {
    const RunTimes shown = s.measure.run(p.target, p.cal.raw, dim_rule(p.target, p.cal));
    // Without the time at which the pixels appeared there is nothing to drag on, so the run stops
    // here.
    if (!shown.pixels_ms) return "capture: " + shown.problem;
    if (p.target.kind == TargetKind::GlimraHotkey) {
        select_in_glimra(s.display, area, s.width, s.height);
    } else {
        select_in_flameshot(s.display, area, s.width, s.height);
    }
    std::this_thread::sleep_for(300ms);
    // Checked after the drag and before any key is sent, because Return or Ctrl+S would otherwise
    // go to another window.
    if (p.target.kind == TargetKind::GlimraHotkey && !focus_is_in(s.display, "Glimra")) {
        return "the overlay lacks the keyboard focus (" + describe_focus(s.display) + ")";
    }
    return {};
}

void press_copy(Display* display, const Target& target) {
    if (target.kind == TargetKind::GlimraHotkey) {
        key_tap(display, XK_Return);
    } else {
        key_chord(display, XK_Control_L, XK_c);
    }
}

void close_capture(Session& s, Program& p) {
    // The counter runs over the whole session, so a miss in this call shows only as a rise above
    // the earlier value.
    const int misses = s.measure.escape_misses();
    const bool closed = s.measure.close(p.cal.raw);
    if (s.measure.escape_misses() > misses) {
        std::printf("        Escape missed the capture of %s: the keyboard focus was on %s%s\n",
                    p.target.name.c_str(), s.measure.last_focus().c_str(),
                    closed ? "" : "; it stays open");
    }
}

// Compares size first, then one pixel at the centre of each pattern tile inside the area, with a
// tolerance of 2. The grid belongs to the screen, so a sample at screen (1130, 590) in an area at
// (1120, 580) is read from PNG pixel (10, 10).
std::string check_png(const Session& s, const Area& area, const std::vector<unsigned char>& bytes) {
    const auto png = decode_png(bytes);
    if (!png) return "does not decode";
    if (int(png->width) != area.w || int(png->height) != area.h) {
        return "is " + std::to_string(png->width) + "x" + std::to_string(png->height);
    }
    constexpr int t = RootPattern::tile;
    for (int y = t / 2; y < s.height; y += t) {
        for (int x = t / 2; x < s.width; x += t) {
            if (x < area.x || y < area.y || x >= area.x + area.w || y >= area.y + area.h) continue;
            const Point p{x - area.x, y - area.y};
            if (!near(png->at(p), s.pattern->colour_at({x, y}), 2)) {
                return "pixels differ from the screen at " + std::to_string(x) + "," +
                       std::to_string(y);
            }
        }
    }
    return {};
}

// Looks for the exact window title every 5 ms, so the time can be late by about that much plus the
// listing.
std::optional<double> wait_save_dialog(Display* display, Clock::time_point since) {
    while (Clock::now() - since < 30s) {
        for (const auto& w : list_windows(display)) {
            if (w.mapped && w.name == "Save screenshot") return ms_between(since, Clock::now());
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

std::string type_path_in_dialog(Display* display, const std::string& path) {
    // The dialog takes keys only once it has settled; a user is no faster.
    std::this_thread::sleep_for(500ms);
    // Selects the suggested name, so that the typed path replaces it instead of being added to it.
    key_chord(display, XK_Control_L, XK_a);
    if (!run_xdotool_type(path)) return "xdotool type failed";
    std::this_thread::sleep_for(200ms);
    return {};
}

// Used in the message for a missing dialog, to show what was on screen instead; unnamed windows
// are left out.
std::string mapped_names(Display* display) {
    std::string names;
    for (const auto& w : list_windows(display)) {
        if (!w.mapped || w.name.empty()) continue;
        names += (names.empty() ? "\"" : ", \"") + w.name + "\"";
    }
    return names;
}

}  // namespace glimra::bench
