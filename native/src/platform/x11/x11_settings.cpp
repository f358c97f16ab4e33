// SPDX-License-Identifier: MIT
// X11Desktop's settings file: $XDG_CONFIG_HOME/glimra/settings.ini, read and written with GLib's
// key-file parser, watched with a GFileMonitor.
#include "platform/x11/x11_desktop.hpp"

#include <gio/gio.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace glimra::platform::x11 {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool loads(GKeyFile* file, const std::string& text, GError** error) {
    return g_key_file_load_from_data(
               file, text.data(), text.size(),
               static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS),
               error) != FALSE;
}

struct Parsed {
    core::SettingsFile file;
    std::string usable;  // the text without the lines the parser refused
};

// GLib's parser refuses a whole file for one bad line. To use the rest and to say which line it
// was, a file it refuses is given to it again line by line: each line is kept when the parser
// takes the text so far with it, and reported with the parser's own words when not. The parser
// also names each key's line: a key line it took is "key=value", the key before the '='.
Parsed parse(const std::string& text) {
    Parsed out;
    g_autoptr(GKeyFile) whole = g_key_file_new();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (!text.empty() && text.back() == '\n') lines.pop_back();
    struct Place {
        std::string group, key;
        int line;
    };
    std::vector<Place> places;
    std::string group;
    std::string usable;
    const bool all_good = loads(whole, text, nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        std::string candidate = usable + lines[i] + "\n";
        if (!all_good) {
            g_autoptr(GKeyFile) trial = g_key_file_new();
            g_autoptr(GError) error = nullptr;
            if (!loads(trial, candidate, &error)) {
                out.file.problems.push_back(
                    {number, error ? error->message : "the line could not be read"});
                continue;
            }
        }
        usable = std::move(candidate);
        const std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            group = std::string(line.substr(1, line.find(']') - 1));
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        places.push_back({group, std::string(trimmed(line.substr(0, equals))), number});
    }
    g_autoptr(GKeyFile) file = g_key_file_new();
    if (!loads(file, usable, nullptr)) return out;  // cannot happen: every piece loaded
    for (const auto& place : places) {
        g_autofree gchar* value =
            g_key_file_get_string(file, place.group.c_str(), place.key.c_str(), nullptr);
        if (!value) continue;
        // A key given twice: GLib keeps the last, and so does the line it is reported by.
        std::erase_if(out.file.entries, [&](const core::SettingsEntry& e) {
            return e.group == place.group && e.key == place.key;
        });
        out.file.entries.push_back({place.group, place.key, value, place.line});
    }
    out.usable = std::move(usable);
    return out;
}

struct FileText {
    bool exists = false;
    std::string text;
};

std::expected<FileText, std::string> read_text(const std::string& path) {
    g_autofree gchar* contents = nullptr;
    gsize length = 0;
    g_autoptr(GError) error = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
        if (g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) return FileText{};
        return std::unexpected(std::string(error->message));
    }
    return FileText{true, std::string(contents, length)};
}

}  // namespace

struct X11Desktop::SettingsWatch {
    GFileMonitor* monitor = nullptr;
    gulong handler = 0;
    std::function<void()> changed;
    ~SettingsWatch() {
        if (monitor) {
            g_signal_handler_disconnect(monitor, handler);
            g_file_monitor_cancel(monitor);
            g_object_unref(monitor);
        }
    }
};

std::string X11Desktop::settings_path() {
    // Read fresh, as the other XDG folders are: GLib keeps the first answer for the process.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base =
        config != nullptr && g_path_is_absolute(config) ? config : g_get_user_config_dir();
    return base + "/glimra/settings.ini";
}

std::expected<std::optional<core::SettingsFile>, std::string> X11Desktop::read_settings() {
    auto text = read_text(settings_path());
    if (!text) return std::unexpected(text.error());
    if (!text->exists) return std::nullopt;
    return parse(text->text).file;
}

std::expected<void, std::string> X11Desktop::write_settings(
    const std::vector<core::SettingsEntry>& values) {
    const std::string path = settings_path();
    auto text = read_text(path);
    if (!text) return std::unexpected(text.error());
    g_autoptr(GKeyFile) file = g_key_file_new();
    // Lines GLib cannot read cannot be kept by it either; they were reported when read.
    (void)loads(file, parse(text->text).usable, nullptr);
    for (const auto& value : values) {
        g_key_file_set_string(file, value.group.c_str(), value.key.c_str(), value.value.c_str());
    }
    gsize length = 0;
    g_autofree gchar* data = g_key_file_to_data(file, &length, nullptr);
    g_autofree gchar* folder = g_path_get_dirname(path.c_str());
    if (g_mkdir_with_parents(folder, 0700) != 0) {
        return std::unexpected(std::string(folder) + ": " + std::strerror(errno));
    }
    // A temporary beside the file, flushed, renamed over it: never half a file.
    g_autoptr(GError) error = nullptr;
    if (!g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(length),
                                  static_cast<GFileSetContentsFlags>(
                                      G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE),
                                  0600, &error)) {
        return std::unexpected(std::string(error->message));
    }
    return {};
}

void X11Desktop::watch_settings(std::function<void()> changed) {
    m_settings_watch.reset();
    if (!changed) return;
    g_autoptr(GFile) file = g_file_new_for_path(settings_path().c_str());
    GFileMonitor* monitor = g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    if (!monitor) return;
    auto watch = std::make_shared<SettingsWatch>();
    watch->monitor = monitor;
    watch->changed = std::move(changed);
    auto on_event = +[](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
        // A rename over the file (every atomic writer's way) comes as a move or a create.
        switch (event) {
            case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
            case G_FILE_MONITOR_EVENT_CREATED:
            case G_FILE_MONITOR_EVENT_DELETED:
            case G_FILE_MONITOR_EVENT_MOVED_IN:
            case G_FILE_MONITOR_EVENT_RENAMED:
                static_cast<SettingsWatch*>(data)->changed();
                break;
            default:
                break;
        }
    };
    watch->handler = g_signal_connect(monitor, "changed", G_CALLBACK(on_event), watch.get());
    m_settings_watch = std::move(watch);
}

}  // namespace glimra::platform::x11
