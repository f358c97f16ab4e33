// SPDX-License-Identifier: MIT
#include "core/settings.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/image_format.hpp"

#include <nlohmann/json.hpp>

namespace glimra::core {

namespace {

// Turns key-file entries and the settings page's JSON into settings and back, and holds the rules
// for shortcuts and file names. One table of known keys drives both directions: each row pairs a
// group and key with a reader that checks and stores a value and a writer that gives its text. The
// page's values are first made into file entries and then take the same path as the file's, so
// both obey the same checks. They differ in the outcome: the file path collects problems and goes
// on, while the page path turns a problem into an error.
std::string lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::optional<bool> parse_bool(std::string_view value) {
    // GLib's own key-file booleans are "true" and "false"; 1 and 0 are common enough.
    const std::string v = lower(value);
    if (v == "true" || v == "1") return true;
    if (v == "false" || v == "0") return false;
    return std::nullopt;
}

// In bytes. It also sizes the strftime buffer in file_name_from_pattern, so raising it raises
// both.
constexpr std::size_t max_pattern = 200;

// One known key: where it lives, how it is read into the settings, how it is written.
struct Key {
    std::string_view group;
    // The page's JSON uses this name without the group, so two groups must not share a key name:
    // one would overwrite the other there.
    std::string_view key;
    // An error text for a bad value; the setting then keeps its default.
    std::function<std::optional<std::string>(Settings&, const std::string&)> read;
    // Must give text that read accepts, or settings written back would be reported as bad on the
    // next read.
    std::function<std::string(const Settings&)> write;
};

// The pointer to member lets one pair of lambdas serve every boolean setting. It is captured by
// value, since the lambdas outlive this call.
Key flag(std::string_view group, std::string_view key, bool Settings::*field) {
    return {group, key,
            [field](Settings& s, const std::string& value) -> std::optional<std::string> {
                const auto b = parse_bool(value);
                if (!b) return "expected true or false, not \"" + value + "\"";
                s.*field = *b;
                return std::nullopt;
            },
            [field](const Settings& s) { return std::string(s.*field ? "true" : "false"); }};
}

// Parses the value only to check it and stores the text as it was typed, so "alt+shift+a" keeps
// its spelling. An empty value skips the check because it means no shortcut.
Key shortcut(std::string_view group, std::string_view key, std::string Settings::*field) {
    return {group, key,
            [field](Settings& s, const std::string& value) -> std::optional<std::string> {
                if (!value.empty()) {
                    if (auto keys = parse_shortcut(value); !keys) return keys.error();
                }
                s.*field = value;
                return std::nullopt;
            },
            [field](const Settings& s) { return s.*field; }};
}

// Built once, on first use. The order of the rows is the order settings_entries writes them in. A
// new setting needs a row here to be read, written or shown to the page.
const std::vector<Key>& known_keys() {
    static const std::vector<Key> keys{
        shortcut("Shortcuts", "capture", &Settings::capture_shortcut),
        shortcut("Shortcuts", "second-capture", &Settings::second_capture_shortcut),
        {"Saving", "folder",
         [](Settings& s, const std::string& value) -> std::optional<std::string> {
             // A path starting with "~" is not absolute to std::filesystem, so the two home forms
             // are let through by name. They are stored unexpanded; "~name/x" is refused.
             if (!value.empty() && !std::filesystem::path(value).is_absolute() &&
                 !value.starts_with("~/") && value != "~") {
                 return "the folder must be an absolute path (or start with ~/)";
             }
             s.save_folder = value;
             return std::nullopt;
         },
         [](const Settings& s) { return s.save_folder; }},
        flag("Saving", "save-without-asking", &Settings::save_without_asking),
        {"Saving", "file-name-pattern",
         [](Settings& s, const std::string& value) -> std::optional<std::string> {
             // A trial run with a made-up date shows whether the pattern gives a usable name; the
             // name itself is dropped. tm_year counts from 1900, so 125 is 2025, and tm_mday
             // starts at 1, so the zero left by the initialiser would be no valid day.
             std::tm any{};
             any.tm_year = 125;
             any.tm_mday = 1;
             if (auto name = file_name_from_pattern(value, any); !name) return name.error();
             s.file_name_pattern = value;
             return std::nullopt;
         },
         [](const Settings& s) { return s.file_name_pattern; }},
        flag("Saving", "copy-after-save", &Settings::copy_after_save),
        flag("Notifications", "after-copy", &Settings::notify_after_copy),
        flag("Hints", "first-capture", &Settings::first_capture_hint),
    };
    return keys;
}

// Names are in lower case because parse_shortcut lowers its text before the lookup. Two spellings
// may share a bit.
constexpr std::array<std::pair<std::string_view, unsigned>, 6> modifier_names{{
    {"shift", ShortcutKeys::Shift},
    {"ctrl", ShortcutKeys::Ctrl},
    {"control", ShortcutKeys::Ctrl},
    {"alt", ShortcutKeys::Alt},
    {"super", ShortcutKeys::Super},
    {"win", ShortcutKeys::Super},
}};

}  // namespace

std::string settings_json(const Settings& settings) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& key : known_keys()) {
        const std::string value = key.write(settings);
        // Writers give only text, so a boolean is recognised by its value. settings_from_page maps
        // a JSON boolean back to the same two words.
        if (value == "true" || value == "false") {
            const bool flag = value == "true";
            j[std::string(key.key)] = flag;
        } else {
            j[std::string(key.key)] = value;
        }
    }
    // With the replace handler, bytes that are not valid UTF-8, as a folder name may hold, become
    // U+FFFD; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::expected<Settings, std::string> settings_from_page(std::string_view command,
                                                        const std::string& json_text) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next line tests for.
    const auto j = nlohmann::json::parse(json_text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return std::unexpected(std::string(command) + ": expected an object of settings");
    }
    SettingsFile file;
    for (const auto& key : known_keys()) {
        const auto it = j.find(std::string(key.key));
        // A key the page leaves out ends at its default, not at its present value, because
        // settings_from starts from a fresh Settings. Keys not in the table are never looked at.
        if (it == j.end()) continue;
        std::string value;
        if (it->is_boolean()) {
            value = it->get<bool>() ? "true" : "false";
        } else if (it->is_string()) {
            value = it->get<std::string>();
        } else {
            // Numbers, null, arrays and nested objects end here, before any value is checked.
            return std::unexpected(std::string(command) + ": " + std::string(key.key) +
                                   " must be text or true/false");
        }
        file.entries.push_back({std::string(key.group), std::string(key.key), value, 0});
    }
    auto read = settings_from(file);
    if (!read.problems.empty()) return std::unexpected(read.problems.front().why);
    return read.settings;
}

ReadSettings settings_from(const SettingsFile& file) {
    ReadSettings out;
    out.problems = file.problems;
    for (const auto& entry : file.entries) {
        const auto& keys = known_keys();
        const auto known = std::find_if(keys.begin(), keys.end(), [&](const Key& k) {
            return k.group == entry.group && k.key == entry.key;
        });
        if (known == keys.end()) continue;
        // The reader stores straight into the result and leaves it alone on an error. If a key
        // occurs twice, the last good value wins.
        if (auto why = known->read(out.settings, entry.value)) {
            out.problems.push_back({entry.line, std::string(entry.key) + ": " + *why});
        }
    }
    // The reader's problems came first and ours were added after them; sorting by line merges the
    // two.
    std::sort(out.problems.begin(), out.problems.end(),
              [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
    return out;
}

std::vector<SettingsEntry> settings_entries(const Settings& settings) {
    std::vector<SettingsEntry> out;
    for (const auto& key : known_keys()) {
        out.push_back({std::string(key.group), std::string(key.key), key.write(settings), 0});
    }
    return out;
}

std::string problem_text(std::string_view path, const SettingsProblem& problem) {
    return std::string(path) + ":" + std::to_string(problem.line) + ": " + problem.why;
}

// Takes modifiers off the front one by one until only the key is left. "Ctrl+Alt+P" sets 2, then
// 4, giving 6, and leaves "P", which becomes "p".
std::expected<ShortcutKeys, std::string> parse_shortcut(std::string_view text) {
    ShortcutKeys keys;
    std::string_view rest = text;
    for (;;) {
        const auto plus = rest.find('+');
        // A lone "+" at the end is the key itself.
        if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
        const std::string name = lower(rest.substr(0, plus));
        const auto modifier = std::find_if(modifier_names.begin(), modifier_names.end(),
                                           [&](const auto& m) { return m.first == name; });
        if (modifier == modifier_names.end()) {
            return std::unexpected("\"" + std::string(rest.substr(0, plus)) +
                                   "\" is not a modifier (Ctrl, Alt, Shift, Super)");
        }
        // Combining with OR makes order and repeats irrelevant: "Ctrl+Control+a" sets the same bit
        // twice.
        keys.modifiers |= modifier->second;
        rest.remove_prefix(plus + 1);
    }
    // Only an empty text gets here with nothing left, since the loop stops before it would consume
    // a final "+".
    if (rest.empty()) return std::unexpected(std::string("the shortcut names no key"));
    const bool name_chars = std::all_of(
        rest.begin(), rest.end(), [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
    if (!name_chars) {
        return std::unexpected("\"" + std::string(rest) + "\" is not a key name");
    }
    if (lower(rest) == "prtscn" || lower(rest) == "print") {
        keys.key = "Print";
    } else if (rest.size() == 1) {
        keys.key = lower(rest);  // X11 names letter keysyms in lower case
    } else {
        // Longer names keep their case, because X11 keysym names are case-sensitive: "F5",
        // "Page_Up".
        keys.key = std::string(rest);
    }
    return keys;
}

std::expected<std::string, std::string> file_name_from_pattern(std::string_view pattern,
                                                               const std::tm& local) {
    if (pattern.empty()) return std::unexpected(std::string("the file name pattern is empty"));
    if (pattern.size() > max_pattern) {
        return std::unexpected("the file name pattern is longer than " +
                               std::to_string(max_pattern) + " bytes");
    }
    // strftime answers 0 both for an empty result and for one too long; the buffer is far
    // longer than any field of a pattern this size makes.
    std::string buffer(max_pattern * 16, '\0');
    // strftime needs a terminated string, which a string_view does not promise.
    const std::string format(pattern);
    const std::size_t n = std::strftime(buffer.data(), buffer.size(), format.c_str(), &local);
    buffer.resize(n);
    if (buffer.empty() || buffer == "." || buffer == "..") {
        return std::unexpected("the file name pattern makes no file name");
    }
    // The result is searched, not the pattern, because a field can bring in slashes of its own: %D
    // gives "12/31/26".
    if (buffer.find('/') != std::string::npos || buffer.find('\0') != std::string::npos) {
        return std::unexpected(std::string("the file name pattern makes a name with a '/'"));
    }
    return buffer;
}

std::string numbered_name(std::string_view name, unsigned n) {
    std::string out(name);
    // 0 counts as the first try too.
    if (n <= 1) return out;
    const std::string with = with_image_extension(name);
    // with_image_extension adds ".png" only when the name has no image extension of its own.
    std::size_t at = out.size();
    // An unchanged name means it already ends in an image extension, so the number goes before the
    // last dot: "shot.png" gives "shot (2).png". "shot.v1" has none and gives "shot.v1 (2)".
    if (with == out) at = out.find_last_of('.');
    out.insert(at, " (" + std::to_string(n) + ")");
    return out;
}

}  // namespace glimra::core
