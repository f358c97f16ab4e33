// SPDX-License-Identifier: MIT
#include "app/scroll_engine.hpp"

#include <optional>
#include <vector>

#include "app/hud_window.hpp"
#include "app/output.hpp"
#include "app/scroll_input.hpp"
#include "app/scroll_log.hpp"
#include "core/frame_match.hpp"
#include "core/frame_signatures.hpp"
#include "core/hud_placement.hpp"
#include "core/scroll_log_lines.hpp"
#include "core/stitched_image.hpp"

namespace glimra::app {

namespace {

using Outcome = std::expected<core::RgbaImage, std::string>;

class EngineRun {
public:
    EngineRun(App& app, const ScrollJob& job)
        : m_app(app), m_job(job), m_input(app.platform.input), m_clock(app.platform.clock) {}

    // Whatever way the run ends, nothing the driver pressed stays down.
    ~EngineRun() { m_input.release_held(); }

    Outcome run();

private:
    Outcome fail(const std::string& message);
    void show_hud();
    std::expected<core::RgbaImage, std::string> grab();
    bool stop_requested() const;
    Outcome passes(core::RgbaImage first);
    void add(const std::vector<std::string>& lines) {
        m_log.insert(m_log.end(), lines.begin(), lines.end());
    }

    App& m_app;
    const ScrollJob& m_job;
    platform::Input& m_input;
    platform::Clock& m_clock;
    std::vector<std::string> m_log;
    platform::MonitorHandle m_monitor;
    ScrollTarget m_target;
};

std::int32_t centre(std::int32_t origin, std::uint32_t offset, std::uint32_t length) {
    return static_cast<std::int32_t>(std::int64_t{origin} + offset + length / 2);
}

Outcome EngineRun::run() {
    const auto& monitor = m_job.monitor;
    m_log.push_back(core::log_header(local_now(), monitor, m_job.scale, m_job.area));
    auto found = m_app.platform.screen.monitor_at(centre(monitor.x, 0, monitor.width),
                                                  centre(monitor.y, 0, monitor.height));
    if (!found) return fail(found.error().display());
    m_monitor = *found;

    m_app.state.hud_text.set(std::string(core::hud_auto));
    show_hud();
    m_log.push_back(core::log_modifiers_released(wait_for_modifiers_released(m_input, m_clock)));

    const auto& area = m_job.area;
    m_target = aim_at(m_input, {static_cast<std::int32_t>(std::int64_t{monitor.x} + area.x),
                                static_cast<std::int32_t>(std::int64_t{monitor.y} + area.y),
                                area.width, area.height});
    m_log.push_back(core::log_cursor(m_target.x, m_target.y, m_target.child.id, m_target.root.id));
    m_input.move_pointer(m_target.x, m_target.y);
    m_clock.sleep_for(core::scroll_timing::front_settle);

    auto first = grab();
    if (!first) return fail(first.error());
    return passes(std::move(*first));
}

Outcome EngineRun::passes(core::RgbaImage first) {
    auto reference = core::compute_signatures(first);
    const std::uint32_t frame_height = first.height;
    core::StitchedImage image(std::move(first));
    // Reserved, not touched: rows are committed as they arrive, and never copied to regrow.
    image.reserve_height(core::scroll_height_limit + frame_height);
    core::ScrollDriver driver(m_job.area.height);
    for (;;) {
        auto plan = driver.begin_pass(stop_requested(), image.height());
        add(plan.log);
        if (plan.end) break;
        if (plan.step) scroll_step(m_input, m_clock, m_target, *plan.step);
        m_clock.sleep_for(plan.wait);
        auto frame = grab();
        if (!frame) return fail(frame.error());
        auto signatures = core::compute_signatures(*frame);
        const auto outcome = core::match_frames(reference, signatures);
        auto result = driver.observe(outcome);
        add(result.log);
        if (result.accept) {
            image.append(*frame, outcome.offset);
            reference = std::move(signatures);
        }
        if (result.hud_text) m_app.state.hud_text.set(*result.hud_text);
        if (result.reverse) {
            scroll_step(m_input, m_clock, m_target, *result.reverse);
            m_clock.sleep_for(core::scroll_timing::step_wait);
        }
        if (result.end) break;
    }
    m_app.state.scroll_note.set(driver.note());
    m_log.push_back(core::log_result(image.width(), image.height()));
    auto result = std::move(image).finish();
    m_input.release_held();
    write_scroll_log(m_app.platform.desktop, m_log);
    m_app.shell.post_main([&app = m_app] { hide_hud_window(app); });
    return result;
}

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

std::expected<core::RgbaImage, std::string> EngineRun::grab() {
    const auto& area = m_job.area;
    auto frame = platform::grab_monitor(m_app.platform.screen, m_monitor,
                                        core::Area{area.x, area.y, area.width, area.height});
    if (!frame) return std::unexpected(frame.error().display());
    return std::move(*frame);
}

bool EngineRun::stop_requested() const {
    // Quitting ends the capture like Esc: the program waits for this worker.
    return m_app.state.stop_request.load() || m_app.shell.stopping();
}

}  // namespace

std::expected<core::RgbaImage, std::string> run_scroll_engine(App& app, const ScrollJob& job) {
    EngineRun run(app, job);
    return run.run();
}

}  // namespace glimra::app
