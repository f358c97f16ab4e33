// SPDX-License-Identifier: MIT
#pragma once
// The user's settings and their rules: defaults (what the program does without a settings
// file), the file's entries turned into settings with every bad value reported by line, and
// the entries written back. Reading and writing the key file itself is the platform's.
#include <ctime>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::core {

inline constexpr std::string_view default_file_name_pattern = "Glimra %Y-%m-%d %H-%M-%S";

struct Settings {
    // The two capture shortcuts as "Alt+Shift+A" spells them; empty: none.
    std::string capture_shortcut = "Print";
    std::string second_capture_shortcut = "Alt+Shift+A";
    // Where saves go; empty: the Glimra folder under Pictures.
    std::string save_folder;
    // Ctrl+S writes <folder>/<pattern> at once instead of asking.
    bool save_without_asking = false;
    std::string file_name_pattern = std::string(default_file_name_pattern);
    // A saved image is put on the clipboard too.
    bool copy_after_save = false;
    bool notify_after_copy = true;
    // The first capture ever points to the key help.
    bool first_capture_hint = true;

    bool operator==(const Settings&) const = default;
};

// The settings page's form of them: {"capture": "Print", "second-capture": ..., "folder": ...,
// "save-without-asking": false, ...}, the file's key names without their groups.
std::string settings_json(const Settings& settings);
// The page's form read back with the file's rules; an error names the first bad value.
std::expected<Settings, std::string> settings_from_page(std::string_view command,
                                                        const std::string& json_text);

// One key of the settings file as the key-file reader found it; `line` counts from 1.
struct SettingsEntry {
    std::string group;
    std::string key;
    std::string value;
    int line = 0;
};

// A line that could not be used, and why.
struct SettingsProblem {
    int line = 0;
    std::string why;
    bool operator==(const SettingsProblem&) const = default;
};

// What the reader hands over: the entries it understood and the lines it could not read.
struct SettingsFile {
    std::vector<SettingsEntry> entries;
    std::vector<SettingsProblem> problems;
};

struct ReadSettings {
    Settings settings;
    std::vector<SettingsProblem> problems;  // the reader's and ours, by line
};

// Unknown groups and keys are no problem (a newer version's, or the user's notes); a known key
// with a bad value keeps its default and is reported.
ReadSettings settings_from(const SettingsFile& file);

// Every known key with its value, in the file's order, for writing back.
std::vector<SettingsEntry> settings_entries(const Settings& settings);

// "<path>:<line>: <why>", for standard error and the notification.
std::string problem_text(std::string_view path, const SettingsProblem& problem);

// A shortcut as the shortcut service takes it: modifier bits and the key as X11 names its
// keysym ("Print", "a", "F5").
struct ShortcutKeys {
    enum Modifier : unsigned { NoModifier = 0, Shift = 1, Ctrl = 2, Alt = 4, Super = 8 };
    unsigned modifiers = NoModifier;
    std::string key;
    bool operator==(const ShortcutKeys&) const = default;
};

// "Ctrl+Alt+P", "PrtScn", "Print", "Super+Shift+s": modifiers in any order and case, the key
// last. An error says what is wrong.
std::expected<ShortcutKeys, std::string> parse_shortcut(std::string_view text);

// The pattern's date and time fields (strftime's) filled in for `local`. Refused: an empty
// name, one with a '/', ".", "..", or a pattern longer than 200 bytes.
std::expected<std::string, std::string> file_name_from_pattern(std::string_view pattern,
                                                               const std::tm& local);

// The n-th try at a new file: n = 1 is `name`, later tries add " (n)" before its extension
// (".png", ".jpg", ".jpeg", ".webp"), or at its end without one.
std::string numbered_name(std::string_view name, unsigned n);

}  // namespace glimra::core
