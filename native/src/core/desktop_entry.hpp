// SPDX-License-Identifier: MIT
#pragma once
// The desktop entry that starts the program with the user's session (XDG autostart).
#include <expected>
#include <string>
#include <string_view>

namespace glimra::core {

inline constexpr std::string_view autostart_file_name = "works.tarnby.glimra.desktop";

// `program` as one argument of an Exec key: quoted where the format asks for it, "%" doubled.
// Fails for characters an Exec key cannot hold (line breaks, control characters).
std::expected<std::string, std::string> exec_argument(std::string_view program);

// The whole entry, starting `program` with no arguments.
std::expected<std::string, std::string> autostart_entry(std::string_view program);

// Whether an entry's text starts the program: present and not switched off by the keys a
// desktop uses for that (Hidden=true, X-GNOME-Autostart-enabled=false).
bool autostart_enabled(std::string_view entry);

}  // namespace glimra::core
