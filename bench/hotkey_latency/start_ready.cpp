// SPDX-License-Identifier: MIT
// Start to ready for the hotkey, for Glimra and Flameshot's daemon in the same X session, runs
// interleaved: each round spawns the program, waits for its sign of readiness (its icon mapped
// in the tray: Glimra puts it up after its key grab, and Flameshot's daemon takes its requests
// through it), then sends the request at once (Print; a click on the icon) and watches it
// become the dimmed frozen image, torn or other paints failing the run as in the hotkey
// benchmark. Then Escape, and the program is ended by its PID.
//   bench_start_ready --glimra PATH [--runs N] [--targets glimra,flameshot-tray]
// Run inside a session with a tray and neither program running (bench/session.sh start).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hotkey_latency/measure.hpp"
#include "hotkey_latency/stage.hpp"
#include "hotkey_latency/stats.hpp"

extern char** environ;

using namespace glimra::bench;
using namespace std::chrono_literals;

namespace {

struct Options {
    int runs = 10;
    std::string glimra;
    std::vector<Target> targets;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    std::string names = "glimra,flameshot-tray";
    const bool known =
        parse_flags(argc, argv,
                    {{"--runs", [&](const char* v) { options.runs = std::max(1, std::atoi(v)); }},
                     {"--targets", [&](const char* v) { names = v; }},
                     {"--glimra", [&](const char* v) { options.glimra = v; }}});
    if (!known) return std::nullopt;
    auto targets = targets_named(names);
    const bool spawned_per_request = targets && std::ranges::any_of(*targets, [](const Target& t) {
                                         return t.kind == TargetKind::FlameshotGui;
                                     });
    if (!targets || spawned_per_request || options.glimra.empty()) return std::nullopt;
    options.targets = std::move(*targets);
    return options;
}

// A started program, ended by its PID when the object goes.
class Started {
public:
    Started(const Target& target, const std::string& glimra) {
        std::string program = target.kind == TargetKind::GlimraHotkey ? glimra : "flameshot";
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        at = Clock::now();
        if (posix_spawnp(&m_pid, program.c_str(), &quiet, nullptr, argv, environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    ~Started() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    [[nodiscard]] bool running() const { return m_pid > 0; }
    Clock::time_point at;

private:
    pid_t m_pid = 0;
};

struct Series {
    std::vector<double> ready, shown, request;
    int failed = 0;
};

// Flameshot's dimming, learnt from one capture of a start of its own before the timed rounds.
std::optional<Calibration> learn_dim(Trigger& trigger, Measure& measure, const Target& target,
                                     const std::string& glimra) {
    Started program(target, glimra);
    if (!program.running() || !trigger.icon_mapped(target, Clock::now() + 30s)) {
        std::fprintf(stderr, "%s: %s\n", target.name.c_str(),
                     program.running() ? "no tray icon within 30 s" : "could not be started");
        return std::nullopt;
    }
    std::string error;
    auto cal = measure.calibrate(target, DimRule(), error);
    if (!cal || !measure.close(cal->raw)) {
        std::fprintf(stderr, "%s: %s\n", target.name.c_str(),
                     error.empty() ? "did not close" : error.c_str());
        return std::nullopt;
    }
    return cal;
}

void print_summary(const std::string& size, const std::vector<Target>& targets,
                   std::map<std::string, Series>& series) {
    std::printf("\n%-15s %4s %24s %24s %24s %6s\n", "program", "n", "spawn -> icon (ready)",
                "request -> image", "spawn -> image", "failed");
    for (const auto& target : targets) {
        Series& s = series[target.name];
        const auto ready = summarise(s.ready);
        const auto request = summarise(s.request);
        const auto shown = summarise(s.shown);
        auto cell = [](const std::optional<Summary>& v) {
            char text[64];
            std::snprintf(text, sizeof text, "%.1f / %.1f / %.1f", v ? v->median : 0,
                          v ? v->min : 0, v ? v->max : 0);
            return std::string(text);
        };
        std::printf("%-15s %4zu %24s %24s %24s %6d\n", target.name.c_str(),
                    ready ? ready->count : 0, cell(ready).c_str(), cell(request).c_str(),
                    cell(shown).c_str(), s.failed);
        std::printf(
            "RESULT start size=%s target=%s n=%zu ready_median=%.1f ready_min=%.1f "
            "ready_max=%.1f request_median=%.1f request_min=%.1f request_max=%.1f "
            "shown_median=%.1f shown_min=%.1f shown_max=%.1f failed=%d\n",
            size.c_str(), target.name.c_str(), ready ? ready->count : 0, ready ? ready->median : 0,
            ready ? ready->min : 0, ready ? ready->max : 0, request ? request->median : 0,
            request ? request->min : 0, request ? request->max : 0, shown ? shown->median : 0,
            shown ? shown->min : 0, shown ? shown->max : 0, s.failed);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --glimra PATH [--runs N] [--targets glimra,flameshot-tray]\n",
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
    Trigger& trigger = stage.trigger;
    Measure& measure = stage.measure;
    std::printf("screen %s, start -> ready, %d runs per program\n", size.c_str(), options->runs);

    std::map<std::string, DimRule> dims;
    for (const auto& target : options->targets) {
        if (target.kind == TargetKind::GlimraHotkey) {
            dims[target.name] = glimra_dimmed;
            continue;
        }
        const auto cal = learn_dim(trigger, measure, target, options->glimra);
        if (!cal) return 1;
        dims[target.name] = dim_rule(target, *cal);
    }
    std::map<std::string, Series> series;
    for (int round = 1; round <= options->runs; ++round) {
        stage.pattern.show(round);
        const std::vector<Rgb> now = stage.raw();
        for (const auto& target : options->targets) {
            trigger.settle();
            std::this_thread::sleep_for(300ms);  // the previous program's windows are gone
            Series& s = series[target.name];
            Started program(target, options->glimra);
            const auto ready = trigger.icon_mapped(target, program.at + 30s);
            if (!program.running() || !ready) {
                std::printf("run %2d  %-15s no tray icon within 30 s\n", round,
                            target.name.c_str());
                ++s.failed;
                continue;
            }
            const RunTimes t = measure.run(target, now, dims[target.name], true);
            const double to_ready = ms_between(program.at, *ready);
            std::printf("run %2d  %-15s ready %7.1f ms   image %7.1f ms after the request  %s\n",
                        round, target.name.c_str(), to_ready, t.pixels_ms.value_or(-1),
                        t.problem.c_str());
            if (t.pixels_ms && t.problem.empty()) {
                s.ready.push_back(to_ready);
                s.request.push_back(*t.pixels_ms);
                s.shown.push_back(ms_between(program.at, t.fired_at) + *t.pixels_ms);
            } else {
                ++s.failed;
            }
            std::fflush(stdout);
            if (!measure.close(now)) {
                std::fprintf(stderr, "%s: the capture did not close on Escape\n",
                             target.name.c_str());
                return 1;
            }
        }
    }
    print_summary(size, options->targets, series);
    return 0;
}
