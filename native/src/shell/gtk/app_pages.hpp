// SPDX-License-Identifier: MIT
#pragma once
// The program's own pages, embedded with GResource and served at app://localhost/<file>.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk {

// Where the build embeds pages and icons (GLIMRA_RESOURCE_PREFIX, set once in the build).
inline constexpr std::string_view resource_prefix = GLIMRA_RESOURCE_PREFIX "/";

// The embedded icon files, smallest first.
inline constexpr const char* icon_files[] = {"32x32.png", "128x128.png", "128x128@2x.png"};

// The full resource path of an embedded icon file.
inline std::string icon_resource(std::string_view file) {
    return std::string(resource_prefix) + "icons/" + std::string(file);
}

struct Page {
    GBytesPtr bytes;
    std::string content_type;
};

// "text/html; charset=utf-8" and friends, by file extension.
std::string content_type_for(std::string_view path);

// The bytes of an embedded file, expanded; nullopt when there is none.
std::optional<GBytesPtr> embedded_file(std::string_view resource_path);

class AppPages {
public:
    // Pages added here (tests) are served before the embedded ones.
    explicit AppPages(std::map<std::string, std::string, std::less<>> extra = {});

    // `path` as the request has it: "/overlay.html"; a query is not part of it.
    [[nodiscard]] std::optional<Page> find(std::string_view path) const;

private:
    std::map<std::string, std::string, std::less<>> m_extra;
};

}  // namespace glimra::shell::gtk
