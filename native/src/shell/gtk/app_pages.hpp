#pragma once
// The program's own pages, embedded with GResource and served at app://localhost/<file>.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk {

inline constexpr std::string_view resource_prefix = "/works/tarnby/glimra/";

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
