// SPDX-License-Identifier: MIT
#include "app/scroll_capture.hpp"

#include <future>
#include <memory>

#include "app/capture_flow.hpp"
#include "app/desktop_entry_points.hpp"
#include "app/hud_window.hpp"
#include "app/preview.hpp"
#include "app/scroll_engine.hpp"
#include "core/png_encoder.hpp"

namespace glimra::app {

namespace {

constexpr std::uint32_t min_width = 20;
constexpr std::uint32_t min_height = 40;

// One running capture: it claims the running flag and drops it again, with the stop key and
// the pill, on every way out. Esc is the stop key only while a capture runs; where it cannot
// be bound, a capture request stops the capture instead.
class RunningCapture {
public:
    explicit RunningCapture(App& app)
        : m_app(app), m_claimed(!app.state.scroll_running.exchange(true)) {}
    ~RunningCapture() {
        if (!m_claimed) return;
        try {
            if (m_escape) {
                run_on_main_and_wait(m_app,
                                     [this] { (void)m_app.shell.unregister_shortcut(escape); });
            }
            run_on_main_and_wait(m_app, [this] { hide_hud_window(m_app); });
        } catch (...) {  // the flag below must drop all the same
        }
        m_app.state.capture_key_stops.store(false);
        m_app.state.scroll_running.store(false);
    }
    RunningCapture(const RunningCapture&) = delete;
    RunningCapture& operator=(const RunningCapture&) = delete;

    // False when another capture runs: two drivers would fight over the pointer and the keys.
    [[nodiscard]] bool claimed() const { return m_claimed; }

    // Hides the overlay and takes the stop key; answers the one the pill names.
    core::StopKey start() {
        auto& state = m_app.state;
        state.stop_request.store(false);
        state.stop_by_request.store(false);
        state.scroll_note.set(std::string());
        run_on_main_and_wait(m_app, [this] {
            hide_overlay(m_app);
            m_escape = m_app.shell.register_shortcut(escape).has_value();
        });
        state.capture_key_stops.store(!m_escape);
        return m_escape ? core::StopKey::Esc : core::StopKey::CaptureKey;
    }

private:
    App& m_app;
    bool m_claimed;
    bool m_escape = false;
};

// The engine on a blocking worker of its own, so its sleeps hold up no task runner. The task
// owns the promise: a task the shell drops unrun (the program is ending) breaks it, which
// answers an error instead of waiting for ever.
std::expected<core::RgbaImage, std::string> run_engine_blocking(App& app, const ScrollJob& job) {
    using Result = std::expected<core::RgbaImage, std::string>;
    auto done = std::make_shared<std::promise<Result>>();
    auto result = done->get_future();
    app.shell.spawn_blocking([&app, job, done = std::move(done)] {
        try {
            done->set_value(run_scroll_engine(app, job));
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    try {
        return result.get();
    } catch (const std::exception& e) {
        return std::unexpected(std::string("the scrolling capture failed: ") + e.what());
    }
}

}  // namespace

CommandResult start_scroll_capture(App& app, core::ScrollArea area) {
    const auto frozen = app.state.frozen_capture.get();
    if (!frozen) return std::unexpected("nothing captured");
    if (auto why = app.platform.input.cannot_scroll()) return std::unexpected(std::move(*why));
    if (area.width < min_width || area.height < min_height) {
        return std::unexpected("Select a bigger area to scroll");
    }
    std::expected<core::RgbaImage, std::string> image;
    {
        RunningCapture running(app);
        if (!running.claimed()) return std::unexpected("a scrolling capture is already running");
        ScrollJob job{{frozen->x, frozen->y, frozen->width, frozen->height}, frozen->scale, area};
        job.stop = running.start();
        image = run_engine_blocking(app, job);
    }
    if (!image) return std::unexpected(image.error());
    auto png = core::encode_png_fast(*image);
    if (!png) return std::unexpected(png.error());
    app.state.scroll_result.set(core::share_bytes(std::move(*png)));
    std::expected<void, std::string> shown;
    auto ran =
        run_on_main_and_wait(app, [&] { shown = show_preview(app, image->width, image->height); });
    if (!ran) return std::unexpected(ran.error());
    if (!shown) return std::unexpected(shown.error());
    return nullptr;
}

}  // namespace glimra::app
