#include "app/commands.hpp"

#include <exception>
#include <memory>
#include <new>

#include "app/capture_flow.hpp"
#include "app/output.hpp"
#include "app/scroll_capture.hpp"
#include "app/scroll_log.hpp"

namespace glimra::app {

namespace {

// A decoded call, ready to run.
using Prepared = std::function<CommandResult(App&)>;
using Prepare = std::expected<Prepared, std::string> (*)(core::Body&&);

template <auto Body>
std::expected<Prepared, std::string> no_args(core::Body&&) {
    return Prepared([](App& app) { return Body(app); });
}

template <auto Body>
std::expected<Prepared, std::string> raw_args(core::Body&& body) {
    auto bytes = core::raw_body(std::move(body));
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    auto shared = std::make_shared<std::vector<std::uint8_t>>(std::move(*bytes));
    return Prepared([shared](App& app) { return Body(app, std::move(*shared)); });
}

template <auto Body>
std::expected<Prepared, std::string> area_args(core::Body&& body) {
    auto area = core::decode_scroll_area(body);
    if (!area) {
        return std::unexpected(area.error());
    }
    return Prepared([area = *area](App& app) { return Body(app, area); });
}

CommandResult cmd_overlay_ready(App& app) {
    overlay_ready(app);
    return nullptr;
}

CommandResult cmd_close_overlay(App& app) {
    hide_overlay(app);
    return nullptr;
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

struct CommandEntry {
    std::string_view name;
    Prepare prepare;
};

// Same order as core::command_table; the dispatcher checks each name against it.
constexpr CommandEntry commands[] = {
    {"overlay_ready", &no_args<cmd_overlay_ready>},
    {"close_overlay", &no_args<cmd_close_overlay>},
    {"copy_image", &raw_args<copy_image>},
    {"save_image", &raw_args<save_image>},
    {"start_scroll_capture", &area_args<start_scroll_capture>},
    {"hud_text", &no_args<cmd_hud_text>},
    {"scroll_note", &no_args<cmd_scroll_note>},
    {"open_scroll_log", &no_args<cmd_open_scroll_log>},
    {"copy_scroll_result", &no_args<copy_scroll_result>},
    {"save_scroll_result", &no_args<save_scroll_result>},
};
static_assert(std::size(commands) == core::command_table.size());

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
    const core::CommandSpec* entry = core::find_command(invocation.command);
    if (!entry) {
        invocation.reply(std::unexpected(core::unknown_command_error(invocation.command)));
        return;
    }
    const auto index = static_cast<std::size_t>(entry - core::command_table.data());
    auto prepared = commands[index].prepare(std::move(invocation.body));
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
