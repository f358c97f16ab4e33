// SPDX-License-Identifier: MIT
// Copy and save timed from outside, for Glimra and Flameshot's daemon in the same X session, runs
// interleaved: a capture, an area dragged out, then the copy key until `xclip` has read the whole
// PNG, or Ctrl+S, the save dialog driven as a user would, and Return until the file is a complete
// PNG. Every PNG is decoded and checked against the screen. Prints every run, then per pattern
// and area the median, min and max of each program, the ratio of the medians and the PNG sizes.
//   bench_copy_save --out DIR [--runs N] [--targets glimra,flameshot-tray]
//                   [--textures photo,noise] [--areas full,1600x1000] [--probe FILE]
// Run by bench/session.sh copy-save (or copy-save-probe, which preloads the timing probe into
// Glimra and prints where its time goes).
#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "copy_save/clipboard_watch.hpp"
#include "copy_save/drive.hpp"
#include "copy_save/output_split.hpp"
#include "copy_save/png_check.hpp"
#include "hotkey_latency/stats.hpp"
#include "x11kit/root_pattern.hpp"

using namespace glimra::bench;
using namespace std::chrono_literals;

namespace {

// The defaults apply to every option that is not given, except the output directory, which has
// none and must be named.
struct Options {
    int runs = 5;
    std::string out, probe;
    std::vector<Target> targets;
    std::vector<Texture> textures{Texture::Photo, Texture::Noise};
    std::vector<std::string> areas{"full", "1600x1000"};
};

// Splits at commas and keeps empty items: "a,b" gives "a" and "b", "full," gives "full" and "",
// and an empty text gives one empty item. The position after the last item is one past the end,
// which stops the loop.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// Reads key and value pairs. An unknown key, texture or target makes the whole parse fail, so no
// run starts with half of what was asked.
std::optional<Options> parse(int argc, char** argv) {
    Options o;
    std::string targets = "glimra,flameshot-tray";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--runs") {
            // Text that is not a number reads as 0 and is raised to 1, so there is at least one
            // run.
            o.runs = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--out") {
            o.out = value;
        } else if (key == "--probe") {
            o.probe = value;
        } else if (key == "--targets") {
            targets = value;
        } else if (key == "--areas") {
            o.areas = split_list(value);
        } else if (key == "--textures") {
            // The defaults must go first, or the named textures would be added to them.
            o.textures.clear();
            for (const auto& name : split_list(value)) {
                const auto t = texture_named(name);
                if (!t) return std::nullopt;
                o.textures.push_back(*t);
            }
        } else {
            return std::nullopt;
        }
    }
    // Targets are resolved after the loop, so the default list and a given one pass through the
    // same checks. The FlameshotGui kind is turned down here.
    for (const auto& name : split_list(targets)) {
        const auto t = target_named(name);
        if (!t || t->kind == TargetKind::FlameshotGui) return std::nullopt;
        o.targets.push_back(*t);
    }
    if (o.out.empty()) return std::nullopt;
    return o;
}

// "full" is the whole screen; "WxH" an area of that size in the middle of it.
std::optional<Area> area_named(const std::string& name, int width, int height) {
    if (name == "full") return Area{0, 0, width, height};
    int w = 0, h = 0;
    // Sizes below 1 or larger than the screen are refused, so an accepted area lies wholly on the
    // screen.
    if (std::sscanf(name.c_str(), "%dx%d", &w, &h) != 2 || w < 1 || h < 1 || w > width ||
        h > height) {
        return std::nullopt;
    }
    // On a 3840 x 2160 screen, 1600x1000 starts at (3840 - 1600) / 2 = 1120 and (2160 - 1000) / 2
    // = 580.
    return Area{(width - w) / 2, (height - h) / 2, w, h};
}

// Times one copy in three marks from the copy key: another window owns the clipboard, that owner
// lists image/png, and xclip has delivered the bytes. Only the last one is needed for a result; a
// run that fails earlier returns with its problem set.
CopyTimes copy_once(Session& s, Program& p, const Area& area, ClipboardWatch& clip) {
    CopyTimes t;
    // Taking the clipboard first means that a different owner seen later comes from this copy and
    // not from the run before.
    clip.take();
    t.problem = open_and_select(s, p, area);
    if (!t.problem.empty()) return t;
    // The clock starts after the selection is made, so opening the capture and dragging are not
    // part of the time.
    const auto start = Clock::now();
    t.enter = start;
    press_copy(s.display, p.target);
    while (Clock::now() - start < 30s && !t.read) {
        // Recorded once, at the first sighting. The same pass goes on to ask for the targets, so
        // no sleep falls between the two.
        if (!t.owner && clip.owned_by_someone_else()) t.owner = ms_between(start, Clock::now());
        if (t.owner && clip.offers("image/png", 200ms)) {
            t.offered = ms_between(start, Clock::now());
            const auto bytes = xclip_read("image/png");
            // The time is taken before the PNG is decoded and compared, which keeps the check out
            // of the result.
            t.read = ms_between(start, Clock::now());
            t.bytes = bytes.size();
            t.problem = check_png(s, area, bytes);
            break;
        }
        std::this_thread::sleep_for(1ms);
    }
    if (!t.read && t.problem.empty()) t.problem = "no PNG on the clipboard within 30 s";
    return t;
}

// The first moment the file ends with IEND.
std::optional<double> wait_file(const std::string& path, Clock::time_point since) {
    // Starting at -1 makes even an empty file count as a change. After that the file is read again
    // only when its size differs, so polling every millisecond does not reread a large file
    // without need.
    off_t seen = -1;
    while (Clock::now() - since < 30s) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size != seen) {
            seen = st.st_size;
            if (ends_with_iend(read_file(path))) return ms_between(since, Clock::now());
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

// Times one save from Return in the dialog to a complete file. The request for the dialog and the
// typing of the path come before that mark; the moment of asking and the time to the dialog are
// kept apart.
SaveTimes save_once(Session& s, Program& p, const Area& area, const std::string& path) {
    SaveTimes t;
    // File names repeat across patterns and areas, so a file left from an earlier round would
    // otherwise pass as this one's result.
    std::remove(path.c_str());
    t.problem = open_and_select(s, p, area);
    if (!t.problem.empty()) return t;
    t.asked = Clock::now();
    key_chord(s.display, XK_Control_L, XK_s);
    t.dialog = wait_save_dialog(s.display, t.asked);
    if (!t.dialog) {
        t.problem = "no \"Save screenshot\" dialog (windows: " + mapped_names(s.display) + ")";
        return t;
    }
    if (const auto typed = type_path_in_dialog(s.display, path); !typed.empty()) {
        t.problem = typed;
        return t;
    }
    t.enter = Clock::now();
    key_tap(s.display, XK_Return);
    t.written = wait_file(path, t.enter);
    if (!t.written) {
        t.problem = "file not complete within 30 s";
        return t;
    }
    std::this_thread::sleep_for(200ms);
    // The file is read again after a pause that lies outside the measured time, and this copy is
    // the one sized and checked.
    const auto bytes = read_file(path);
    t.bytes = bytes.size();
    t.problem = check_png(s, area, bytes);
    return t;
}

// What one program's copies or saves gave over the runs of one pattern and area.
struct Series {
    // Times and sizes are added in pairs, one of each for a good run. Splits come only from runs
    // with the probe, so that list may be shorter.
    std::vector<double> ms, mb;
    std::vector<Split> splits;
};
struct Outcome {
    Series copy, save;
};

// One copy or save, whichever it was, as the summary needs it.
struct Done {
    // Empty when the run never reached its end mark; it is set whenever the problem text is empty.
    std::optional<double> ms;
    std::size_t bytes = 0;
    std::string problem;
    std::optional<Split> split;
};

// Runs of `once` for each program in turn, round after round.
template <typename Once>
void measure(const char* op, Session& s, std::vector<Program>& programs, int runs,
             std::map<std::string, Outcome>& out, Series Outcome::*series, Once once) {
    // The programs alternate inside each round, so a slow change in the machine's load falls on
    // all of them and not on one. The callable does the copy or save; the member pointer says
    // which series receives it.
    for (int run = 1; run <= runs; ++run) {
        for (Program& p : programs) {
            const Done d = once(p, run);
            // A run without a time prints -1.0 ms next to its problem.
            std::printf("  %-4s %-15s %d: %8.1f ms  %6.2f MB  %s\n", op, p.target.name.c_str(), run,
                        d.ms.value_or(-1), double(d.bytes) / 1e6,
                        d.problem.empty() ? "PNG ok" : d.problem.c_str());
            std::fflush(stdout);
            Series& into = out[p.target.name].*series;
            // Failed runs are printed but stay out of the medians, so the count in the summary can
            // be lower than the number of runs.
            if (d.problem.empty()) {
                into.ms.push_back(*d.ms);
                into.mb.push_back(double(d.bytes) / 1e6);
                if (d.split) into.splits.push_back(*d.split);
            }
            // The capture is closed after failures as well, so the next program does not start
            // with an overlay in its way.
            close_capture(s, p);
        }
    }
}

// Finishes all copies before the first save. The two lambdas bring copy and save results into the
// same form, and read the probe's marks only after a run that succeeded.
void measure_all(Session& s, std::vector<Program>& programs, const Area& area, ClipboardWatch& clip,
                 int runs, const std::string& dir, std::map<std::string, Outcome>& out) {
    measure("copy", s, programs, runs, out, &Outcome::copy, [&](Program& p, int) {
        const CopyTimes c = copy_once(s, p, area, clip);
        Done d{c.read, c.bytes, c.problem, std::nullopt};
        if (p.probe && c.problem.empty()) d.split = copy_split(c, p.probe->read_new());
        return d;
    });
    measure("save", s, programs, runs, out, &Outcome::save, [&](Program& p, int run) {
        // The run number keeps a program's files apart within one area, for example glimra-3.png
        // for a target named glimra.
        const std::string path = dir + "/" + p.target.name + "-" + std::to_string(run) + ".png";
        const SaveTimes t = save_once(s, p, area, path);
        Done d{t.written, t.bytes, t.problem, std::nullopt};
        if (p.probe && t.problem.empty()) d.split = save_split(t, p.probe->read_new());
        return d;
    });
}

// One row: each program's median / min / max, and the first program's median over the second's.
void print_row(const char* label, const std::string& key, const std::vector<Program>& programs,
               std::map<std::string, Outcome>& out, Series Outcome::*series,
               std::vector<double> Series::*field, int decimals = 1) {
    std::printf("  %-34s", label);
    std::vector<double> medians;
    for (const Program& p : programs) {
        const auto s = summarise(out[p.target.name].*series.*field);
        // A program without a good run shows a dash and counts as 0, and a zero second median
        // suppresses the ratio.
        if (!s) {
            std::printf(" %-26s", "-");
            medians.push_back(0);
            continue;
        }
        char cell[64];
        std::snprintf(cell, sizeof cell, "%.*f / %.*f / %.*f", decimals, s->median, decimals,
                      s->min, decimals, s->max);
        std::printf(" %-26s", cell);
        medians.push_back(s->median);
    }
    // Medians of 50 and 100 print as 0.500x: below 1, the first program's value is the smaller.
    if (medians.size() == 2 && medians[1] > 0) std::printf(" %5.3fx", medians[0] / medians[1]);
    std::printf("\n");
    // Machine-readable, for bench/latency-table.sh.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // Programs without a result get no line here, so a reader of this output must accept
        // missing entries.
        const auto s = summarise(out[programs[i].target.name].*series.*field);
        if (!s) continue;
        std::printf("RESULT op=%s program=%s median=%.*f min=%.*f max=%.*f n=%zu\n", key.c_str(),
                    programs[i].target.name.c_str(), decimals, s->median, decimals, s->min,
                    decimals, s->max, s->count);
    }
}

// The tag joins pattern and size, as in photo_1600x1000, and ends up in the key of each result
// line. Times are printed with one decimal and sizes with three, since PNG sizes can differ by
// little.
void report(const std::string& texture, const Area& area, const std::vector<Program>& programs,
            std::map<std::string, Outcome>& out) {
    const std::string size = std::to_string(area.w) + "x" + std::to_string(area.h);
    const std::string tag = texture + "_" + size;
    std::printf("\n%s pattern, %s area: median / min / max\n  %-34s", texture.c_str(), size.c_str(),
                "");
    for (const Program& p : programs) std::printf(" %-26s", p.target.name.c_str());
    std::printf("%s\n", programs.size() == 2 ? "  ratio" : "");
    print_row("copy: key -> xclip has the PNG, ms", "copy_" + tag, programs, out, &Outcome::copy,
              &Series::ms);
    print_row("copy: PNG size, MB", "copy_mb_" + tag, programs, out, &Outcome::copy, &Series::mb,
              3);
    print_row("save: Return -> file complete, ms", "save_" + tag, programs, out, &Outcome::save,
              &Series::ms);
    print_row("save: PNG size, MB", "save_mb_" + tag, programs, out, &Outcome::save, &Series::mb,
              3);
    for (const Program& p : programs) {
        // Only a program with the probe attached has splits to show.
        if (!p.probe) continue;
        print_split("split of the copy, " + texture + " pattern (probe preloaded)",
                    "copy_" + texture, size, out[p.target.name].copy.splits);
        print_split("split of the save, " + texture + " pattern (probe preloaded)",
                    "save_" + texture, size, out[p.target.name].save.splits);
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

// Returns 2 for bad arguments or an area that does not fit, and 1 when the display or a program is
// not usable. Areas are checked before waiting for the programs, so a wrong size fails early.
int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --out DIR [--runs N] [--targets glimra,flameshot-tray] "
                     "[--textures flat,photo,noise] [--areas full,WxH] [--probe FILE]\n",
                     argv[0]);
        return 2;
    }
    auto display = open_display();
    // The clipboard watch has its own connection, so its events do not mix with those of the
    // driving one.
    auto clip = ClipboardWatch::open();
    if (!display || !clip) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    Display* dpy = display->get();
    // Xlib's default handler ends the process on a protocol error, for example when a window
    // vanishes between being listed and queried.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const int width = DisplayWidth(dpy, DefaultScreen(dpy));
    const int height = DisplayHeight(dpy, DefaultScreen(dpy));
    // The pointer rests half a tile in from the left and bottom edges, the centre of a tile there.
    const Point rest{RootPattern::tile / 2, height - RootPattern::tile / 2};
    Trigger trigger(dpy, rest);
    std::vector<Area> areas;
    for (const auto& name : options->areas) {
        const auto area = area_named(name, width, height);
        if (!area) {
            std::fprintf(stderr, "no area %s on a %dx%d screen\n", name.c_str(), width, height);
            return 2;
        }
        areas.push_back(*area);
    }
    for (const Target& target : options->targets) {
        if (const auto missing = trigger.wait_ready(target)) {
            std::fprintf(stderr, "%s: %s\n", target.name.c_str(), missing->c_str());
            return 1;
        }
    }
    std::printf("screen %dx%d, copy and save, %d runs of each program per pattern and area\n",
                width, height, options->runs);
    // Lives outside the texture loop because programs keep a pointer to it.
    ProbeLog probe(options->probe);
    for (const Texture texture : options->textures) {
        // Everything that depends on what the screen shows is built anew for each pattern, and
        // each program is calibrated against it. The session refers to these objects, so they must
        // outlive it.
        RootPattern pattern(dpy, width, height, texture);
        Watcher watcher(dpy, pattern.sample_points(rest));
        Measure measure(watcher, trigger);
        Session s{dpy, width, height, &pattern, watcher, measure};
        std::vector<Program> programs;
        for (const Target& target : options->targets) {
            auto program = calibrated(s, target);
            if (!program) return 1;
            if (target.kind == TargetKind::GlimraHotkey && !options->probe.empty()) {
                program->probe = &probe;
                // Reading here discards them, so the first timed run does not count them as its
                // own.
                probe.read_new();  // the calibration's marks
            }
            programs.push_back(*program);
        }
        for (const Area& area : areas) {
            // A new map for each area keeps its samples apart from those of the other areas.
            std::map<std::string, Outcome> out;
            measure_all(s, programs, area, *clip, options->runs, options->out, out);
            report(to_string(texture), area, programs, out);
        }
    }
    return 0;
}
