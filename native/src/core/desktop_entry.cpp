// SPDX-License-Identifier: MIT
#include "core/desktop_entry.hpp"

namespace glimra::core {

namespace {

// Characters that make an Exec argument need quotes.
constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";
// Inside quotes these take a backslash.
constexpr std::string_view escaped_in_quotes = "\"`$\\";

// The result is a view into the same text. A carriage return is dropped only at the end, so lines
// ending in CRLF compare like plain ones.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// Two layers of escaping, in this order: first the Exec quoting, then the key file's own. The path
// /opt/a$b becomes "/opt/a\$b" with its quotes, and is written as "/opt/a\\$b".
std::expected<std::string, std::string> exec_argument(std::string_view program) {
    if (program.empty()) {
        return std::unexpected("no program path");
    }
    bool quote = false;
    for (const char c : program) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return std::unexpected("the program path holds a control character");
        }
        quote = quote || reserved.find(c) != std::string_view::npos;
    }
    std::string argument;
    for (const char c : program) {
        if (quote && escaped_in_quotes.find(c) != std::string_view::npos) {
            argument += '\\';
        }
        argument += c;
        // Doubled with or without quotes, as % alone does not call for them: /opt/50% gives
        // /opt/50%%.
        if (c == '%') {
            argument += '%';  // a lone % starts a field code
        }
    }
    if (quote) {
        argument = '"' + argument + '"';
    }
    // The key file itself reads a backslash as the start of an escape.
    std::string written;
    // Runs last so that it also doubles the backslashes added above: one backslash in the path
    // ends up as four.
    for (const char c : argument) {
        written += c;
        if (c == '\\') {
            written += '\\';
        }
    }
    return written;
}

std::expected<std::string, std::string> autostart_entry(std::string_view program) {
    auto exec = exec_argument(program);
    if (!exec) {
        return std::unexpected(exec.error());
    }
    // The argument goes in as it is, already escaped. Line breaks were refused with the other
    // control characters, so a path cannot add a line of its own to the entry.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Glimra\n"
           "Comment=Screenshots of an area, annotated, copied or saved\n"
           "Exec=" +
           *exec +
           "\n"
           "Icon=works.tarnby.glimra\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// One line that switches the entry off decides, wherever it stands in the main group. Text without
// such a line, even empty text, gives true.
bool autostart_enabled(std::string_view entry) {
    bool in_main_group = false;
    while (!entry.empty()) {
        const auto end = entry.find('\n');
        const std::string_view line = trimmed(entry.substr(0, end));
        // The last line may lack a line break: end is then npos, and end + 1 would wrap to 0 and
        // the loop would never finish.
        entry.remove_prefix(end == std::string_view::npos ? entry.size() : end + 1);
        if (line.starts_with('[')) {
            // Any other group header clears the flag, so a Hidden key further down in another
            // group does not count.
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!in_main_group || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // Both comparisons are case-sensitive, so Hidden=True leaves the entry on.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

}  // namespace glimra::core
