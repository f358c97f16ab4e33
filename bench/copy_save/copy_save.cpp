// Copy and save of a whole-screen Glimra capture, timed from outside: Print, drag over the whole
// screen, then Enter until `xclip` reads the full PNG, or Ctrl+S, the save dialog driven like a
// user would, and Return until the file is a complete PNG. Prints every run and the medians.
//   bench_copy_save --out DIR [--runs N] [--probe FILE]
// Run by bench/session.sh copy-save (or copy-save-probe, which preloads the timing probe into
// Glimra and prints where the time goes).
#include <X11/keysym.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "copy_save/clipboard_watch.hpp"
#include "copy_save/output_split.hpp"
#include "copy_save/png_check.hpp"
#include "hotkey_latency/measure.hpp"
#include "hotkey_latency/stats.hpp"
#include "x11kit/root_pattern.hpp"

extern char** environ;

using namespace glimra::bench;
using namespace std::chrono_literals;

namespace {

struct Bench {
    Display* display;
    int width, height;
    const RootPattern* pattern;
    Watcher& watcher;
    Measure& measure;
    Calibration cal;
    Texture texture = Texture::Flat;
    ProbeLog* probe = nullptr;  // set when Glimra runs with the timing probe
    Target glimra{TargetKind::GlimraHotkey, "glimra"};
};

// Drags over the whole screen; the drag ends one pixel short, Alt+arrows grow it to the edges.
void select_all(Display* display, int width, int height) {
    move_pointer(display, {0, 0});
    std::this_thread::sleep_for(30ms);
    button_event(display, 1, true);
    for (int i = 1; i <= 10; ++i) {
        move_pointer(display, {(width - 1) * i / 10, (height - 1) * i / 10});
        std::this_thread::sleep_for(15ms);
    }
    button_event(display, 1, false);
    std::this_thread::sleep_for(50ms);
    // The selection stops at the screen's edge, so a repeat does no harm and covers a drag
    // that ended a pixel earlier.
    for (int i = 0; i < 3; ++i) {
        key_chord(display, XK_Alt_L, XK_Right);
        key_chord(display, XK_Alt_L, XK_Down);
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(300ms);
}

// The PNG has the screen's size and the pattern's colours at the sample points.
std::string check_png(const Bench& b, const std::vector<unsigned char>& bytes) {
    const auto png = decode_png(bytes);
    if (!png) return "does not decode";
    if (int(png->width) != b.width || int(png->height) != b.height) {
        return "is " + std::to_string(png->width) + "x" + std::to_string(png->height);
    }
    for (Point p : b.watcher.points()) {
        if (!near(png->at(p), b.pattern->colour_at(p), 2)) return "pixels differ from the screen";
    }
    return {};
}

// Empty when the overlay shows the frozen screen with the whole screen selected and has the
// keyboard focus (without it the key that follows would go elsewhere).
std::string open_overlay(Bench& b) {
    const RunTimes shown = b.measure.run(b.glimra, b.cal);
    if (!shown.pixels_ms) return "overlay: " + shown.problem;
    select_all(b.display, b.width, b.height);
    if (!focus_is_in(b.display, "Glimra")) {
        return "the overlay lacks the keyboard focus (" + describe_focus(b.display) + ")";
    }
    return {};
}

CopyTimes copy_once(Bench& b, ClipboardWatch& clip) {
    CopyTimes t;
    clip.take();
    t.problem = open_overlay(b);
    if (!t.problem.empty()) return t;
    const auto start = Clock::now();
    t.enter = start;
    key_tap(b.display, XK_Return);
    while (Clock::now() - start < 20s && !t.read) {
        if (!t.owner && clip.owned_by_someone_else()) t.owner = ms_between(start, Clock::now());
        if (t.owner && clip.offers("image/png", 200ms)) {
            t.offered = ms_between(start, Clock::now());
            const auto bytes = xclip_read("image/png");
            t.read = ms_between(start, Clock::now());
            t.bytes = bytes.size();
            t.problem = check_png(b, bytes);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    if (!t.read && t.problem.empty()) t.problem = "no PNG on the clipboard within 20 s";
    return t;
}

std::optional<double> wait_dialog(Display* display, Clock::time_point since) {
    while (Clock::now() - since < 20s) {
        for (const auto& w : list_windows(display)) {
            if (w.mapped && w.name == "Save screenshot") return ms_between(since, Clock::now());
        }
        std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
}

bool xdotool_type(const std::string& text) {
    std::string copy = text;
    char a0[] = "xdotool", a1[] = "type", a2[] = "--delay", a3[] = "2";
    char* argv[] = {a0, a1, a2, a3, copy.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first moment the file ends with IEND, then held for 200 ms before it is checked.
std::optional<double> wait_file(const std::string& path, Clock::time_point since) {
    off_t seen = -1;
    while (Clock::now() - since < 20s) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size != seen) {
            seen = st.st_size;
            if (ends_with_iend(read_file(path))) return ms_between(since, Clock::now());
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

SaveTimes save_once(Bench& b, const std::string& path) {
    SaveTimes t;
    std::remove(path.c_str());
    t.problem = open_overlay(b);
    if (!t.problem.empty()) return t;
    const auto asked = Clock::now();
    t.asked = asked;
    key_chord(b.display, XK_Control_L, XK_s);
    t.dialog = wait_dialog(b.display, asked);
    if (!t.dialog) {
        t.problem = "no \"Save screenshot\" dialog";
        return t;
    }
    std::this_thread::sleep_for(500ms);
    key_chord(b.display, XK_Control_L, XK_a);
    if (!xdotool_type(path)) {
        t.problem = "xdotool type failed";
        return t;
    }
    std::this_thread::sleep_for(200ms);
    const auto start = Clock::now();
    t.enter = start;
    key_tap(b.display, XK_Return);
    t.written = wait_file(path, start);
    if (!t.written) {
        t.problem = "file not complete within 20 s";
        return t;
    }
    std::this_thread::sleep_for(200ms);
    const auto bytes = read_file(path);
    t.bytes = bytes.size();
    t.problem = check_png(b, bytes);
    return t;
}

// A run that went well has hidden the overlay already; one that did not leaves it to Escape.
void close_after(Bench& b) {
    const int misses = b.measure.escape_misses();
    const bool closed = b.measure.close(b.cal.raw);
    if (b.measure.escape_misses() > misses) {
        std::printf("        Escape missed the overlay: the keyboard focus was on %s%s\n",
                    b.measure.last_focus().c_str(), closed ? "" : "; it stays open");
    }
}

void print_stat(const char* what, const std::vector<double>& values, const std::string& key) {
    const auto s = summarise(values);
    if (!s) return;
    std::printf("  %-40s median %8.1f ms   min %8.1f ms   (n=%zu)\n", what, s->median, s->min,
                s->count);
    std::printf("RESULT target=%s median=%.1f min=%.1f n=%zu\n", key.c_str(), s->median, s->min,
                s->count);
}

void copy_and_save(Bench& b, ClipboardWatch& clip, int runs, const std::string& out) {
    const std::string texture = to_string(b.texture);
    std::vector<double> owner, offered, read, dialog, written;
    std::vector<Split> copy_splits, save_splits;
    for (int run = 1; run <= runs; ++run) {
        const CopyTimes c = copy_once(b, clip);
        if (b.probe && c.problem.empty()) copy_splits.push_back(copy_split(c, b.probe->read_new()));
        std::printf(
            "%s copy %d: clipboard owner %7.1f ms  offers image/png %7.1f ms  xclip has the PNG "
            "%7.1f ms  "
            "%.1f MB %s\n",
            texture.c_str(), run, c.owner.value_or(-1), c.offered.value_or(-1), c.read.value_or(-1),
            double(c.bytes) / 1e6, c.problem.empty() ? "PNG ok" : c.problem.c_str());
        if (c.problem.empty()) {
            owner.push_back(*c.owner);
            offered.push_back(*c.offered);
            read.push_back(*c.read);
        }
        close_after(b);
    }
    for (int run = 1; run <= runs; ++run) {
        const std::string path = out + "/save-" + texture + "-" + std::to_string(run) + ".png";
        const SaveTimes s = save_once(b, path);
        if (b.probe && s.problem.empty()) save_splits.push_back(save_split(s, b.probe->read_new()));
        std::printf(
            "%s save %d: Ctrl+S -> dialog %7.1f ms  Return -> file complete %7.1f ms  %.1f MB %s\n",
            texture.c_str(), run, s.dialog.value_or(-1), s.written.value_or(-1),
            double(s.bytes) / 1e6, s.problem.empty() ? "PNG ok" : s.problem.c_str());
        if (s.problem.empty()) {
            dialog.push_back(*s.dialog);
            written.push_back(*s.written);
        }
        close_after(b);
    }
    if (b.measure.escape_misses() > 0) {
        std::printf("Escape missed the capture window %d time(s); the keyboard focus was on %s\n",
                    b.measure.escape_misses(), b.measure.last_focus().c_str());
    }
    std::printf("\n%s pattern:\n", texture.c_str());
    print_stat("copy: Enter -> Glimra owns the clipboard", owner, "copy_owner_" + texture);
    print_stat("copy: Enter -> TARGETS has image/png", offered, "copy_offered_" + texture);
    print_stat("copy: Enter -> xclip returned the PNG", read, "copy_xclip_" + texture);
    print_stat("save: Ctrl+S -> dialog shown", dialog, "save_dialog_" + texture);
    print_stat("save: Return -> file is a complete PNG", written, "save_file_" + texture);
    const std::string size = std::to_string(b.width) + "x" + std::to_string(b.height);
    print_split("split of the copy, " + texture + " pattern (probe preloaded)", "copy_" + texture,
                size, copy_splits);
    print_split("split of the save, " + texture + " pattern (probe preloaded)", "save_" + texture,
                size, save_splits);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    std::string out, probe_path;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
        if (std::strcmp(argv[i], "--probe") == 0) probe_path = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR [--runs N] [--probe FILE]\n", argv[0]);
        return 2;
    }
    auto display = open_display();
    auto clip = ClipboardWatch::open();
    if (!display || !clip) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    Display* dpy = display->get();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));
    const Point rest{RootPattern::tile / 2, height - RootPattern::tile / 2};
    Trigger trigger(dpy, rest);
    Target glimra{TargetKind::GlimraHotkey, "glimra"};
    if (const auto missing = trigger.wait_ready(glimra)) {
        std::fprintf(stderr, "glimra: %s\n", missing->c_str());
        return 1;
    }
    std::printf("copy and save of a whole %dx%d capture, %d runs each\n", width, height, runs);
    ProbeLog probe(probe_path);
    for (const Texture texture : {Texture::Flat, Texture::Noise}) {
        RootPattern pattern(dpy, width, height, texture);
        Watcher watcher(dpy, pattern.sample_points(rest));
        Measure measure(watcher, trigger);
        std::string error;
        const auto cal = measure.calibrate(glimra, DimRule(glimra_dimmed), error);
        if (!cal || !measure.close(cal->raw)) {
            std::fprintf(stderr, "glimra: %s\n", error.empty() ? "did not close" : error.c_str());
            return 1;
        }
        Bench b{dpy, width, height, &pattern, watcher, measure, *cal, texture};
        if (!probe_path.empty()) {
            b.probe = &probe;
            probe.read_new();  // the calibration's marks
        }
        copy_and_save(b, *clip, runs, out);
    }
    return 0;
}
