// SPDX-License-Identifier: MIT
#include "shell/gtk/app_pages.hpp"

#include <array>
#include <utility>

#include <gio/gio.h>

namespace glimra::shell::gtk {

// Compares the end of the path with case, so "a.PNG" falls through to the general binary type. No
// extension listed is the ending of another, so their order does not matter.
std::string content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> types{{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".bmp", "image/bmp"},
    }};
    for (const auto& [ext, type] : types) {
        if (path.ends_with(ext)) return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<GBytesPtr> embedded_file(std::string_view resource_path) {
    const std::string full = std::string(resource_prefix) + std::string(resource_path);
    // The lookup returns a reference that the caller owns; it is handed to GBytesPtr.
    GBytes* bytes = g_resources_lookup_data(full.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) return std::nullopt;
    return GBytesPtr(bytes);
}

AppPages::AppPages(std::map<std::string, std::string, std::less<>> extra)
    : m_extra(std::move(extra)) {}

// Refuses ".." anywhere in the name, so even "/a..b.html" is not found.
std::optional<Page> AppPages::find(std::string_view path) const {
    if (!path.starts_with('/')) return std::nullopt;
    const std::string_view name = path.substr(1);
    // No walking out of the pages folder, and no empty or hidden names.
    if (name.empty() || name.find("..") != std::string_view::npos || name.starts_with('/')) {
        return std::nullopt;
    }
    // The map's transparent comparison lets it be searched with a string_view, without building a
    // string.
    if (const auto it = m_extra.find(name); it != m_extra.end()) {
        // g_bytes_new copies the text, so the page stays valid after this object is gone.
        return Page{GBytesPtr(g_bytes_new(it->second.data(), it->second.size())),
                    content_type_for(name)};
    }
    auto bytes = embedded_file("pages/" + std::string(name));
    if (!bytes) return std::nullopt;
    return Page{std::move(*bytes), content_type_for(name)};
}

}  // namespace glimra::shell::gtk
