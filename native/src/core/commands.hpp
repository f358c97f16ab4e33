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

inline constexpr std::array<CommandRoute, 10> command_table{{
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
}};

// Exact, case-sensitive lookup; nullptr for a name outside the table.
const CommandRoute* find_command(std::string_view name);

std::string unknown_command_error(std::string_view name);

// What a page sent: a JSON value, or a raw byte body taken unchanged.
using Body = std::variant<Json, std::vector<std::uint8_t>>;

// The raw body of a Raw command, or "expected raw PNG bytes" for a JSON argument.
std::expected<std::vector<std::uint8_t>, std::string> raw_body(Body body);

// The arguments of start_scroll_capture: four unsigned 32-bit keys.
std::expected<ScrollArea, std::string> decode_scroll_area(const Body& body);

}  // namespace glimra::core
