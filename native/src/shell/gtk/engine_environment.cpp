// SPDX-License-Identifier: MIT
#include "shell/gtk/engine_environment.hpp"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace glimra::shell::gtk {

namespace {

// The lowest-numbered render node, the one WebKitGTK itself falls back to.
std::string first_render_node(const std::string& dri_dir) {
    std::error_code error;
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(dri_dir, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("renderD")) continue;
        const std::string path = entry.path().string();
        // renderD128 .. renderD255: three digits each, so text order is number order.
        if (first.empty() || path < first) first = path;
    }
    return first;
}

}  // namespace

std::vector<EnvironmentVariable> engine_environment(bool wayland, const std::string& dri_dir) {
    std::vector<EnvironmentVariable> table = {
        // GDK's GL set-up at the display's opening; no window of the program uses GL.
        {"GDK_GL", "disable"},
        // Carries composited frames only, which pages painted without compositing never make.
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        // The C library's allocator keeps a freed block of up to 32 MB in its heap once it
        // has freed one that size: the page's 4K canvas (33 MB) stayed resident after every
        // hide. A fixed threshold maps each large block of its own and unmaps it when freed.
        {"GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=1048576"},
    };
    if (!wayland) {
        // Named, WebKitGTK asks no EGL display for it. Its web processes would use it for
        // WebGL and video only, which the pages have none of.
        const std::string node = first_render_node(dri_dir);
        table.push_back(
            {"WEBKIT_WEB_RENDER_DEVICE_FILE", node.empty() ? dri_dir + "/no-render-node" : node});
    }
    return table;
}

std::vector<std::string> set_engine_environment(bool wayland) {
    std::vector<std::string> set;
    for (const auto& variable : engine_environment(wayland)) {
        if (g_getenv(variable.name.c_str())) continue;  // the user's own choice stands
        g_setenv(variable.name.c_str(), variable.value.c_str(), TRUE);
        set.push_back(variable.name);
    }
    return set;
}

}  // namespace glimra::shell::gtk
