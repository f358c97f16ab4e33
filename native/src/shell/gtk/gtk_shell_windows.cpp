// SPDX-License-Identifier: MIT
// Windows by label, and events to their pages.
#include <unistd.h>

#include <memory>
#include <utility>

#include "shell/gtk/drawing_memory.hpp"
#include "shell/gtk/frame_memfd.hpp"
#include "shell/gtk/gtk_shell_impl.hpp"

namespace glimra::shell::gtk {

PageWindow* GtkShell::find(std::string_view label) {
    const auto it = m_windows.find(label);
    return it == m_windows.end() ? nullptr : it->second.get();
}

std::expected<PageWindow*, std::string> GtkShell::window(std::string_view label) {
    if (PageWindow* w = find(label)) return w;
    return std::unexpected("no window labelled " + std::string(label));
}

template <typename Action>
std::expected<void, std::string> GtkShell::with_window(std::string_view label, Action action) {
    auto w = window(label);
    if (!w) return std::unexpected(w.error());
    action(*w);
    return {};
}

void GtkShell::destroy_window(std::string_view label) {
    if (const auto it = m_windows.find(label); it != m_windows.end()) m_windows.erase(it);
    // A pin zoomed to 800 % drew through hundreds of MB of the X server's shared memory.
    give_back_drawing_memory();
}

bool GtkShell::has_window(std::string_view label) {
    return find(label) != nullptr;
}

bool GtkShell::is_visible(std::string_view label) {
    const PageWindow* w = find(label);
    return w && w->visible();
}

std::expected<void, std::string> GtkShell::create_window(const WindowConfig& config) {
    if (find(config.label)) {
        return std::unexpected("a window labelled " + config.label + " exists");
    }
    // A window the user closes is gone and the next use creates it again, except the
    // configured ones, which live as long as the program: closing only hides them.
    auto on_closed = [this, label = config.label, told = config.on_closed] {
        if (m_configured.contains(label)) {
            (void)hide(label);
            return;
        }
        destroy_window(label);
        if (told) told();
    };
    auto engine = this->engine();
    if (!engine) return std::unexpected(engine.error());
    auto window = (*engine)->create_window(config, on_closed);
    if (config.hold_keyboard) {
        // The global shortcuts must still work while this window holds the keyboard.
        window->set_key_filter([this](const GdkEventKey& key) {
            return m_shortcuts && m_shortcuts->take_window_key(key.hardware_keycode, key.state,
                                                               key.time, key.type == GDK_KEY_PRESS);
        });
    }
    m_windows.emplace(config.label, std::move(window));
    return {};
}

std::expected<void, std::string> GtkShell::close_window(std::string_view label) {
    if (!find(label)) return std::unexpected("no window labelled " + std::string(label));
    if (m_configured.contains(label)) {
        return std::unexpected("the window " + std::string(label) +
                               " lives as long as the program");
    }
    // Hidden at once; destroyed only once the page's own call that asked for it has returned.
    (void)hide(label);
    m_main->post([this, label = std::string(label)] { destroy_window(label); });
    return {};
}

std::expected<void, std::string> GtkShell::set_position(std::string_view label, std::int32_t x,
                                                        std::int32_t y) {
    return with_window(label, [&](PageWindow* w) { w->move(x, y); });
}

std::expected<void, std::string> GtkShell::set_size(std::string_view label, std::uint32_t width,
                                                    std::uint32_t height) {
    return with_window(label, [&](PageWindow* w) { w->resize(width, height); });
}

std::expected<void, std::string> GtkShell::show(std::string_view label) {
    return with_window(label, [](PageWindow* w) { w->show(); });
}

std::expected<void, std::string> GtkShell::hide(std::string_view label) {
    return with_window(label, [](PageWindow* w) { w->hide(); });
}

std::expected<void, std::string> GtkShell::set_title(std::string_view label,
                                                     const std::string& title) {
    return with_window(label,
                       [&](PageWindow* w) { gtk_window_set_title(w->window(), title.c_str()); });
}

std::expected<void, std::string> GtkShell::set_always_on_top(std::string_view label, bool on_top) {
    return with_window(label, [&](PageWindow* w) { w->set_keep_above(on_top); });
}

std::expected<void, std::string> GtkShell::focus(std::string_view label) {
    return with_window(label, [](PageWindow* w) { w->focus(); });
}

std::expected<void, std::string> GtkShell::set_focusable(std::string_view label, bool focusable) {
    return with_window(label, [&](PageWindow* w) { w->set_focusable(focusable); });
}

std::expected<void, std::string> GtkShell::set_backdrop(std::string_view label,
                                                        const core::BgrxFrame& frame, Tint tint) {
    auto w = window(label);
    if (!w) return std::unexpected(w.error());
    return (*w)->set_backdrop(frame, tint);
}

std::expected<void, std::string> GtkShell::drop_backdrop(std::string_view label) {
    return with_window(label, [](PageWindow* w) { w->drop_backdrop(); });
}

std::expected<void, std::string> GtkShell::when_loaded(std::string_view label,
                                                       std::function<void()> then) {
    auto w = window(label);
    if (!w) return std::unexpected(w.error());
    (*w)->when_loaded(std::move(then));
    return {};
}

namespace {

// The page's dispatch call for one event. Both parts are written by the JSON writer, so neither
// can end the call early.
std::expected<std::string, std::string> dispatch_script(std::string_view event,
                                                        std::string_view payload_json) {
    const Json payload = Json::parse(payload_json, nullptr, false);
    if (payload.is_discarded()) {
        return std::unexpected("the payload of " + std::string(event) + " is not JSON");
    }
    constexpr auto replace = Json::error_handler_t::replace;
    return "window.__glimraDispatch && window.__glimraDispatch(" +
           Json(std::string(event)).dump(-1, ' ', false, replace) + ", " +
           payload.dump(-1, ' ', false, replace) + ");";
}

}  // namespace

std::expected<void, std::string> GtkShell::emit(std::string_view event,
                                                std::string_view payload_json) {
    auto script = dispatch_script(event, payload_json);
    if (!script) return std::unexpected(script.error());
    if (m_web) m_web->run_in_every_page(*script);  // no engine yet: no pages either
    return {};
}

std::expected<void, std::string> GtkShell::emit_to(std::string_view label, std::string_view event,
                                                   std::string_view payload_json) {
    auto w = window(label);
    if (!w) return std::unexpected(w.error());
    auto script = dispatch_script(event, payload_json);
    if (!script) return std::unexpected(script.error());
    (*w)->run_in_page(*script);
    return {};
}

bool GtkShell::takes_frames(std::string_view label) {
    auto w = window(label);
    return w && (*w)->takes_frames();
}

// Until the page has the pixels its view paints nothing: a paint before would be of a page
// with no image, under the backdrop, and cost a full-size update in both processes all the
// same. A frame in the grab's own segment goes at once, the page copying the rows from there;
// else they are written into a memfd off the main thread (about 27 ms at 4K), which shows the
// window meanwhile.
void GtkShell::emit_with_frame(std::string_view label, std::string_view event,
                               std::string_view payload_json, const core::BgrxFrame& frame,
                               std::function<void()> on_taken) {
    auto w = window(label);
    const unsigned hold = w ? (*w)->hold_paint() : 0;
    const std::string name(label), text(event), payload(payload_json);
    if (!w || !m_frames_by_segment || frame.shared_id < 0 || frame.shared_id > G_MAXINT ||
        !(*w)->takes_frames()) {
        emit_with_memfd(name, text, payload, frame, hold, std::move(on_taken));
        return;
    }
    // The frame is held until the answer, so no grab writes into its segment meanwhile. A page
    // that refuses it gets it again in a memfd.
    std::function<void(bool)> answered = [this, name, text, payload, hold, frame,
                                          on_taken = std::move(on_taken)](bool taken) mutable {
        if (!taken) {
            m_frames_by_segment = false;
            emit_with_memfd(name, text, payload, frame, hold, std::move(on_taken));
            return;
        }
        if (auto shown = window(name)) (*shown)->resume_paint(hold);
        if (on_taken) on_taken();
    };
    if (!(*w)->emit_with_segment(text, payload, static_cast<int>(frame.shared_id), frame.width,
                                 frame.height, answered)) {
        answered(false);
    }
}

void GtkShell::emit_with_memfd(const std::string& label, const std::string& event,
                               const std::string& payload, const core::BgrxFrame& frame,
                               unsigned hold, std::function<void()> on_taken) {
    spawn([this, label, event, payload, frame, hold, on_taken = std::move(on_taken)]() mutable {
        auto made = frame_memfd(frame);
        if (!made) g_warning("the frozen frame cannot be shared: %s", made.error().c_str());
        // Closed with the task should the program end before it runs.
        std::shared_ptr<int> fd(new int(made.value_or(-1)), [](int* owned) {
            if (*owned >= 0) ::close(*owned);
            delete owned;
        });
        post_main([this, label = std::move(label), event = std::move(event),
                   payload = std::move(payload), fd, width = frame.width, height = frame.height,
                   hold, on_taken = std::move(on_taken)]() mutable {
            auto answered = frame_answer(label, event, payload, hold, std::move(on_taken));
            auto w = window(label);
            if (w && *fd >= 0 &&
                (*w)->emit_with_frame(event, payload, std::exchange(*fd, -1), width, height,
                                      answered)) {
                return;
            }
            answered(false);
        });
    });
}

std::function<void(bool)> GtkShell::frame_answer(const std::string& label, const std::string& event,
                                                 const std::string& payload, unsigned hold,
                                                 std::function<void()> on_taken) {
    return [this, label, event, payload, hold, on_taken = std::move(on_taken)](bool taken) {
        if (auto w = window(label)) (*w)->resume_paint(hold);
        if (!taken) {
            (void)emit_to(label, event, payload);  // the page loads the image itself
        } else if (on_taken) {
            on_taken();
        }
    };
}

}  // namespace glimra::shell::gtk
