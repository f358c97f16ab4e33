// SPDX-License-Identifier: MIT
#pragma once
// The web engine as the desktop program gets it: from a library of its own, loaded when the
// first window is made.
#include <expected>
#include <memory>
#include <string>

#include "shell/gtk/web_engine.hpp"

namespace glimra::shell::gtk {

std::expected<std::unique_ptr<WebEngine>, std::string> load_web_engine(
    std::shared_ptr<MainQueue> main, WebHostOptions options);

}  // namespace glimra::shell::gtk
