// SPDX-License-Identifier: MIT
#include "app/commands.hpp"

#include <exception>
#include <memory>
#include <new>
#include <variant>

#include "app/capture_flow.hpp"
#include "app/cli_capture.hpp"
#include "app/copy_text.hpp"
#include "app/key_hint.hpp"
#include "app/open_with.hpp"
#include "app/output.hpp"
#include "app/pins.hpp"
#include "app/preview.hpp"
#include "app/scroll_capture.hpp"
#include "app/scroll_log.hpp"
#include "app/settings_page.hpp"

namespace glimra::app {

namespace {

// A decoded call, ready to run.
using Prepared = std::function<CommandResult(App&)>;

// What runs a command, one kind per argument form, in the order of core::ArgForm: a command
// without arguments; a decoder of a JSON argument that hands back the call; a command that
// takes the raw body.
using Handler = std::variant<CommandResult (*)(App&),
                             std::expected<Prepared, std::string> (*)(const core::Body&),
                             CommandResult (*)(App&, std::vector<std::uint8_t>)>;

std::expected<Prepared, std::string> scroll_area_args(const core::Body& body) {
    auto area = core::decode_scroll_area(body);
    if (!area) {
        return std::unexpected(area.error());
    }
    return Prepared([area = *area](App& app) { return start_scroll_capture(app, area); });
}

// The decoder of {"pin": N} for a command on one pin.
template <CommandResult (*Run)(App&, std::uint32_t)>
std::expected<Prepared, std::string> pin_args(std::string_view command, const core::Body& body) {
    auto pin = core::decode_pin_number(command, body);
    if (!pin) {
        return std::unexpected(pin.error());
    }
    return Prepared([pin = *pin](App& app) { return Run(app, pin); });
}

std::expected<Prepared, std::string> pin_ready_args(const core::Body& body) {
    return pin_args<&pin_ready>("pin_ready", body);
}

std::expected<Prepared, std::string> copy_pin_args(const core::Body& body) {
    return pin_args<&copy_pin>("copy_pin", body);
}

std::expected<Prepared, std::string> close_pin_args(const core::Body& body) {
    return pin_args<&close_pin>("close_pin", body);
}

std::expected<Prepared, std::string> zoom_pin_args(const core::Body& body) {
    auto zoom = core::decode_pin_zoom(body);
    if (!zoom) {
        return std::unexpected(zoom.error());
    }
    return Prepared([zoom = *zoom](App& app) { return zoom_pin(app, zoom); });
}

// The answer tells the page of the first capture ever, which shows the key hint.
CommandResult cmd_overlay_ready(App& app) {
    overlay_ready(app);
    if (app.settings.get().first_capture_hint && take_key_hint(app.platform.desktop)) {
        return core::Json{{"keyHint", true}};
    }
    return nullptr;
}

CommandResult cmd_close_overlay(App& app) {
    hide_overlay(app);
    if (auto waiting = take_waiting_capture(app)) {
        waiting->done({.ok = false, .error = "cancelled"}, nullptr);
    }
    return nullptr;
}

CommandResult cmd_get_settings(App& app) {
    return settings_page_ready(app);
}

// The page's own object, checked by the command it is for.
template <std::expected<core::Json, std::string> (*Run)(App&, const core::Json&)>
std::expected<Prepared, std::string> object_args(std::string_view command, const core::Body& body) {
    auto object = core::arg_object(command, body);
    if (!object) return std::unexpected(object.error());
    return Prepared([args = **object](App& app) { return Run(app, args); });
}

std::expected<Prepared, std::string> set_settings_args(const core::Body& body) {
    return object_args<&set_settings>("set_settings", body);
}

std::expected<Prepared, std::string> check_shortcut_args(const core::Body& body) {
    return object_args<&check_shortcut>("check_shortcut", body);
}

CommandResult cmd_hud_text(App& app) {
    return app.state.hud_text.get();
}

CommandResult cmd_scroll_note(App& app) {
    return app.state.scroll_note.get();
}

CommandResult cmd_open_scroll_log(App& app) {
    app.platform.desktop.open_path(scroll_log_path(app.platform.desktop),
                                   platform::OpenAs::TextFile);
    return nullptr;
}

// Esc in the preview: the window goes, and the next result brings it back.
CommandResult cmd_close_preview(App& app) {
    if (app.shell.has_window(preview_label)) (void)app.shell.hide(preview_label);
    return nullptr;
}

struct HandlerEntry {
    std::string_view name;
    Handler handler;
};

// Row by row beside core::command_table; checked below at compile time.
constexpr HandlerEntry handlers[] = {
    {"overlay_ready", &cmd_overlay_ready},
    {"close_overlay", &cmd_close_overlay},
    {"copy_image", &copy_image},
    {"save_image", &save_image},
    {"start_scroll_capture", &scroll_area_args},
    {"hud_text", &cmd_hud_text},
    {"scroll_note", &cmd_scroll_note},
    {"open_scroll_log", &cmd_open_scroll_log},
    {"copy_scroll_result", &copy_scroll_result},
    {"save_scroll_result", &save_scroll_result},
    {"close_preview", &cmd_close_preview},
    {"pin_image", &pin_image},
    {"pin_ready", &pin_ready_args},
    {"copy_pin", &copy_pin_args},
    {"zoom_pin", &zoom_pin_args},
    {"close_pin", &close_pin_args},
    {"open_with", &open_with},
    {"get_settings", &cmd_get_settings},
    {"set_settings", &set_settings_args},
    {"check_shortcut", &check_shortcut_args},
    {"copy_text", &copy_text},
};

// Same name, and a handler of the kind the argument form needs, in every row.
constexpr bool handlers_match_the_table() {
    if (std::size(handlers) != core::command_table.size()) return false;
    for (std::size_t i = 0; i < std::size(handlers); ++i) {
        const auto& route = core::command_table[i];
        if (handlers[i].name != route.name ||
            handlers[i].handler.index() != static_cast<std::size_t>(route.form)) {
            return false;
        }
    }
    return true;
}
static_assert(handlers_match_the_table(), "every command needs its handler, in table order");

// Decodes the body as the route's argument form says.
std::expected<Prepared, std::string> prepare(const core::CommandRoute& route,
                                             const Handler& handler, core::Body&& body) {
    switch (route.form) {
        case core::ArgForm::NoArgs:
            return Prepared(std::get<0>(handler));
        case core::ArgForm::JsonObject:
            return std::get<1>(handler)(body);
        case core::ArgForm::RawBody: {
            auto bytes = core::raw_body(std::move(body));
            if (!bytes) {
                return std::unexpected(bytes.error());
            }
            auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
            return Prepared([run = std::get<2>(handler), shared](App& app) {
                return run(app, std::move(*shared));
            });
        }
    }
    return std::unexpected(std::string("unknown argument form"));
}

// A command that throws answers its error; nothing a page sends may end the program.
CommandResult run_guarded(const Prepared& run, App& app) {
    try {
        return run(app);
    } catch (const std::bad_alloc&) {
        return std::unexpected("out of memory");
    } catch (const std::exception& e) {
        return std::unexpected(std::string("internal error: ") + e.what());
    } catch (...) {
        return std::unexpected("internal error");
    }
}

}  // namespace

void dispatch(App& app, shell::Invocation invocation) {
    const core::CommandRoute* entry = core::find_command(invocation.command);
    if (!entry) {
        invocation.reply(std::unexpected(core::unknown_command_error(invocation.command)));
        return;
    }
    const auto index = static_cast<std::size_t>(entry - core::command_table.data());
    auto prepared = prepare(*entry, handlers[index].handler, std::move(invocation.body));
    if (!prepared) {
        invocation.reply(std::unexpected(prepared.error()));
        return;
    }
    if (entry->runs_on == core::RunsOn::Main) {
        invocation.reply(run_guarded(*prepared, app));
        return;
    }
    app.shell.spawn([&app, run = std::move(*prepared), reply = std::move(invocation.reply)] {
        reply(run_guarded(run, app));
    });
}

}  // namespace glimra::app
