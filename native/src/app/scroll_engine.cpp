// SPDX-License-Identifier: MIT
#include "app/scroll_engine.hpp"

#include <chrono>
#include <exception>
#include <optional>
#include <vector>

#include "app/hud_window.hpp"
#include "app/output.hpp"
#include "app/scroll_input.hpp"
#include "app/scroll_log.hpp"
#include "core/frame_signatures.hpp"
#include "core/frame_stitcher.hpp"
#include "core/hud_placement.hpp"
#include "core/scroll_log_lines.hpp"

namespace glimra::app {

namespace {

using Outcome = std::expected<core::RgbaImage, std::string>;

// Runs one scrolling capture from the first look at the monitor to the stitched image. body()
// prepares the scene in a fixed order (pill, modifiers, aim, clip, first grab) and hands the first
// frame to passes(), which loops between the driver, deciding each step, and the stitcher, holding
// the rows. Log lines gather in m_log and reach the file in one write, either in fail() or at the
// end of passes(). The pill's window is touched only by tasks posted to the main thread, while its
// text goes straight into the shared state.
class EngineRun {
public:
    EngineRun(App& app, const ScrollJob& job)
        : m_app(app),
          m_job(job),
          m_area(job.area),
          m_input(app.platform.input),
          m_clock(app.platform.clock) {}

    // Whatever way the run ends, nothing the driver pressed stays down.
    ~EngineRun() { m_input.release_held(); }

    Outcome run();
    Outcome fail(const std::string& message);

private:
    Outcome body();
    void show_hud();
    std::expected<core::RgbaImage, std::string> grab();
    std::expected<core::RgbaImage, std::string> settled_grab(const core::FrameSignatures& reference,
                                                             bool moved);
    core::StopBy stop_by() const;
    Outcome passes(core::RgbaImage first);
    void add(const std::vector<std::string>& lines) {
        m_log.insert(m_log.end(), lines.begin(), lines.end());
    }

    App& m_app;
    // Refers to the caller's job, which must outlive the run.
    const ScrollJob& m_job;
    core::ScrollArea m_area;  // the job's, clipped to the window under it
    platform::Input& m_input;
    platform::Clock& m_clock;
    std::vector<std::string> m_log;
    platform::MonitorHandle m_monitor;
    ScrollTarget m_target;
};

// Adds in 64 bits, so a negative origin mixes correctly with unsigned lengths: origin -1920,
// offset 0 and length 1920 give -960.
std::int32_t centre(std::int32_t origin, std::uint32_t offset, std::uint32_t length) {
    return static_cast<std::int32_t>(std::int64_t{origin} + offset + length / 2);
}

Outcome EngineRun::run() {
    // An exception from any step below becomes an ordinary error, so the log is still written and
    // the pill still hidden.
    try {
        return body();
    } catch (const std::exception& e) {
        return fail(std::string("the scrolling capture failed: ") + e.what());
    }
}

Outcome EngineRun::body() {
    const auto& monitor = m_job.monitor;
    m_log.push_back(core::log_header(local_now(), monitor, m_job.scale, m_job.area));
    // The job carries the monitor's rectangle but no handle, so the monitor is found again by the
    // point at its centre.
    auto found = m_app.platform.screen.monitor_at(centre(monitor.x, 0, monitor.width),
                                                  centre(monitor.y, 0, monitor.height));
    if (!found) return fail(found.error().display());
    m_monitor = *found;

    m_app.state.hud_text.set(core::hud_auto_text(m_job.stop));
    show_hud();
    // The answer is only logged: the capture goes on even when the keys stay down.
    m_log.push_back(core::log_modifiers_released(wait_for_modifiers_released(m_input, m_clock)));

    const auto& area = m_job.area;
    m_target = aim_at(m_input, {static_cast<std::int32_t>(std::int64_t{monitor.x} + area.x),
                                static_cast<std::int32_t>(std::int64_t{monitor.y} + area.y),
                                area.width, area.height});
    m_log.push_back(core::log_cursor(m_target.x, m_target.y, m_target.child.id, m_target.root.id));
    if (auto window = m_input.window_rect(m_target.child)) {
        // Without a window rectangle or a clipped result, the chosen area stays as it is. The
        // pointer target is the one found from the unclipped area either way.
        if (auto clipped = core::clip_to_window(monitor, m_area, *window)) {
            m_area = *clipped;
            m_log.push_back(core::log_clipped(m_area));
        }
    }
    m_input.move_pointer(m_target.x, m_target.y);
    m_clock.sleep_for(core::scroll_timing::front_settle);

    auto first = grab();
    if (!first) return fail(first.error());
    return passes(std::move(*first));
}

Outcome EngineRun::passes(core::RgbaImage first) {
    // Read before `first` is moved into the stitcher.
    const std::uint32_t frame_height = first.height;
    // Reserved, not touched: rows are committed as they arrive, and never copied to regrow.
    core::FrameStitcher stitcher(std::move(first), core::scroll_height_limit + frame_height);
    core::ScrollDriver driver(m_area.height, m_job.stop);
    auto& hud = m_app.state.hud_text;
    for (;;) {
        // The stop request is sampled once a pass, here, so a stop during a step or a settle takes
        // effect only when the next pass begins. Ending this way is no error: the rows stitched so
        // far become the result.
        auto plan = driver.begin_pass(stop_by(), stitcher.height());
        add(plan.log);
        if (plan.end == core::ScrollEnd::HeightLimit) {
            hud.set(core::hud_height_limit(stitcher.height()));
        }
        if (plan.end) break;
        const auto started = m_clock.now();
        if (plan.step) scroll_step(m_input, m_clock, m_target, *plan.step);
        if (plan.wait.count() > 0) m_clock.sleep_for(plan.wait);
        auto frame = settled_grab(stitcher.reference_signatures(), driver.moved());
        // Unlike a stop, a failed grab gives up the rows stitched so far.
        if (!frame) return fail(frame.error());
        auto match = stitcher.match(*frame);
        // A copy: the override below reaches the driver, while the stitcher still gets the match
        // as it was computed.
        auto outcome = match.outcome;
        // By hand, a frame that matches nothing is taken as a long jump only when nearly all
        // of it changed; a part that animates is no jump.
        if (driver.manual() && outcome.kind == core::MatchKind::Unknown &&
            match.changed < 3 * frame->height / 4) {
            outcome = core::MatchOutcome::none();
        }
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.now() - started);
        auto result = driver.observe(outcome, took);
        add(result.log);
        if (result.accept) {
            if (result.jump) {
                // body_rows() is read for the log and the driver before accept_jump() takes the
                // frame, so both name the position before the new rows.
                m_log.push_back(core::log_jump(stitcher.body_rows()));
                driver.note_jump(stitcher.body_rows());
                stitcher.accept_jump(std::move(*frame), std::move(match));
            } else if (auto line = stitcher.accept(std::move(*frame), std::move(match))) {
                m_log.push_back(*line);
            }
            driver.set_moving_height(stitcher.moving_rows());
            hud.set(core::hud_progress(m_job.stop, driver.manual(), stitcher.height()));
        }
        // Set after the progress text, so the driver's message wins when one pass brings both.
        if (result.hud_text) hud.set(*result.hud_text);
        if (result.reverse) {
            scroll_step(m_input, m_clock, m_target, *result.reverse);
            // This grab is thrown away; it only waits for the page to come to rest before the next
            // pass.
            if (auto back = settled_grab(stitcher.reference_signatures(), driver.moved()); !back) {
                return fail(back.error());
            }
        }
        // Tested last, so a pass that ends the capture still has its frame accepted and its
        // reverse step done.
        if (result.end) break;
    }
    // Taken now because finish() consumes the stitcher.
    const std::uint32_t height = stitcher.height();
    m_app.state.scroll_note.set(driver.note(height));
    m_log.push_back(core::log_result(stitcher.width(), height));
    auto result = std::move(stitcher).finish();
    m_input.release_held();
    write_scroll_log(m_app.platform.desktop, m_log);
    // Captures the app and not `this`: the task may run after this object is gone.
    m_app.shell.post_main([&app = m_app] { hide_hud_window(app); });
    return result;
}

// Grabs until two grabs settle_interval apart are equal. One that still equals the frame
// before the step (but for a few rows: a caret) is taken only after settle_quiet (before the
// first movement first_settle_quiet), since the
// window may not have begun to move; at settle_limit the last grab is taken as it is.
std::expected<core::RgbaImage, std::string> EngineRun::settled_grab(
    const core::FrameSignatures& reference, bool moved) {
    using namespace core::scroll_timing;
    const auto quiet = moved ? settle_quiet : first_settle_quiet;
    const auto start = m_clock.now();
    auto previous = grab();
    if (!previous) return previous;
    auto previous_signatures = core::compute_signatures(*previous);
    const std::uint32_t few = core::few_changed_rows(previous->height);
    for (;;) {
        m_clock.sleep_for(settle_interval);
        auto frame = grab();
        if (!frame) return frame;
        auto signatures = core::compute_signatures(*frame);
        const auto waited = m_clock.now() - start;
        // Two equal grabs alone are not enough: a page that has not started to move also gives
        // them. They count at once when more than `few` rows differ from the reference, otherwise
        // only after the quiet time.
        if (signatures == previous_signatures &&
            (waited >= quiet || core::changed_rows(signatures, reference) > few)) {
            return frame;
        }
        // Bounds the wait, so a page that animates without end cannot hold up the pass.
        if (waited >= settle_limit) return frame;
        previous_signatures = std::move(signatures);
    }
}

// Closes a failed run as passes() closes a good one, with the error as the last log line. It can
// run before show_hud() has posted anything, so the hide task must also be fine without a pill.
Outcome EngineRun::fail(const std::string& message) {
    m_input.release_held();
    m_log.push_back(core::log_error(message));
    write_scroll_log(m_app.platform.desktop, m_log);
    m_app.shell.post_main([&app = m_app] { hide_hud_window(app); });
    return std::unexpected(message);
}

void EngineRun::show_hud() {
    const auto& monitor = m_job.monitor;
    auto place = core::place_hud(monitor.width, monitor.height, m_job.scale, m_job.area);
    if (!place) return;  // every spot would cover the area: no pill this time
    const core::Rect rect{static_cast<std::int32_t>(std::int64_t{monitor.x} + place->x),
                          static_cast<std::int32_t>(std::int64_t{monitor.y} + place->y),
                          place->width, place->height};
    m_app.shell.post_main([&app = m_app, rect] { show_hud_window(app, rect); });
}

// Reads m_area, which body() has finished clipping before the first call, so the frames of a run
// all cover the same rectangle.
std::expected<core::RgbaImage, std::string> EngineRun::grab() {
    const auto& area = m_area;
    auto frame = platform::grab_monitor(m_app.platform.screen, m_monitor,
                                        core::Area{area.x, area.y, area.width, area.height});
    if (!frame) return std::unexpected(frame.error().display());
    return std::move(*frame);
}

core::StopBy EngineRun::stop_by() const {
    // Quitting ends the capture too: the program waits for this worker.
    if (m_app.shell.stopping()) return core::StopBy::Quit;
    // stop_by_request only tells who asked; without stop_request it has no effect.
    if (!m_app.state.stop_request.load()) return core::StopBy::Nothing;
    return m_app.state.stop_by_request.load() ? core::StopBy::Request : core::StopBy::Esc;
}

}  // namespace

std::expected<core::RgbaImage, std::string> run_scroll_engine(App& app, const ScrollJob& job) {
    EngineRun run(app, job);
    return run.run();
}

}  // namespace glimra::app
