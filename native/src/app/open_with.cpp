// SPDX-License-Identifier: MIT
#include "app/open_with.hpp"

#include <utility>

namespace glimra::app {

// Hands the finished image to another program: the page's PNG is checked against the frozen
// capture, encoded anew, written through app.handoff and opened by the desktop.
CommandResult open_with(App& app, std::vector<std::uint8_t> png) {
    const auto bounds = export_bounds(app, png);
    if (!bounds) {
        return std::unexpected(bounds.error());
    }
    return with_overlay_aside(app, NullMeans::Done, [&]() -> CommandResult {
        // What the other program gets is compressed, as a saved file is.
        auto page = recompressed(std::exchange(png, {}), *bounds);
        if (!page) {
            return std::unexpected(page.error());
        }
        auto& desktop = app.platform.desktop;
        auto path = app.handoff.write(desktop, *page->png);
        if (!path) {
            return std::unexpected(path.error());
        }
        if (auto opened = desktop.open_file(*path); !opened) {
            // The desktop could not open the file, so it is removed now. After a success it must
            // stay for the other program to read, and it goes when app.handoff is destroyed.
            app.handoff.remove(*path);
            return std::unexpected(opened.error());
        }
        return nullptr;
    });
}

}  // namespace glimra::app
