// SPDX-License-Identifier: MIT
#pragma once
// The program's command table and the decoding of command arguments.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/scroll_area.hpp"

namespace glimra::core {

using Json = nlohmann::json;

enum class RunsOn { Main, Background };
enum class ArgForm { NoArgs, JsonObject, RawBody };

// One row of the command table: a name pages call, the thread it runs on, and the form of its
// argument, which decides how the body is decoded before the command runs.
struct CommandRoute {
    std::string_view name;
    RunsOn runs_on;
    ArgForm form;
};

inline constexpr std::array<CommandRoute, 21> command_table{{
    {"overlay_ready", RunsOn::Main, ArgForm::NoArgs},
    {"close_overlay", RunsOn::Main, ArgForm::NoArgs},
    {"copy_image", RunsOn::Background, ArgForm::RawBody},
    {"save_image", RunsOn::Background, ArgForm::RawBody},
    {"start_scroll_capture", RunsOn::Background, ArgForm::JsonObject},
    {"hud_text", RunsOn::Main, ArgForm::NoArgs},
    {"scroll_note", RunsOn::Main, ArgForm::NoArgs},
    {"open_scroll_log", RunsOn::Main, ArgForm::NoArgs},
    {"copy_scroll_result", RunsOn::Background, ArgForm::NoArgs},
    {"save_scroll_result", RunsOn::Background, ArgForm::NoArgs},
    {"close_preview", RunsOn::Main, ArgForm::NoArgs},
    {"pin_image", RunsOn::Background, ArgForm::RawBody},
    {"pin_ready", RunsOn::Main, ArgForm::JsonObject},
    {"copy_pin", RunsOn::Background, ArgForm::JsonObject},
    {"zoom_pin", RunsOn::Main, ArgForm::JsonObject},
    {"close_pin", RunsOn::Main, ArgForm::JsonObject},
    {"open_with", RunsOn::Background, ArgForm::RawBody},
    {"get_settings", RunsOn::Main, ArgForm::NoArgs},
    {"set_settings", RunsOn::Main, ArgForm::JsonObject},
    {"check_shortcut", RunsOn::Main, ArgForm::JsonObject},
    {"copy_text", RunsOn::Background, ArgForm::RawBody},
}};

// Exact, case-sensitive lookup; nullptr for a name outside the table.
const CommandRoute* find_command(std::string_view name);

std::string unknown_command_error(std::string_view name);

// What a page sent: a JSON value, or a raw byte body taken unchanged.
using Body = std::variant<Json, std::vector<std::uint8_t>>;

// The raw body of a Raw command, or "expected raw PNG bytes" for a JSON argument.
std::expected<std::vector<std::uint8_t>, std::string> raw_body(Body body);

// Argument decoding shared by the commands: errors read "invalid arguments for command
// `<command>`: " and what is wrong.
std::string arg_error(std::string_view command, std::string_view what);
std::expected<const Json*, std::string> arg_object(std::string_view command, const Body& body);
std::expected<const Json*, std::string> arg_value(std::string_view command, const Json& object,
                                                  const char* key);
std::string arg_kind_error(std::string_view command, const char* key, std::string_view wanted,
                           const Json& value);
std::expected<std::uint32_t, std::string> u32_arg(std::string_view command, const Json& object,
                                                  const char* key);

// The arguments of start_scroll_capture: four unsigned 32-bit keys.
std::expected<ScrollArea, std::string> decode_scroll_area(const Body& body);

}  // namespace glimra::core
