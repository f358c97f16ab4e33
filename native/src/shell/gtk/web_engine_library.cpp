// SPDX-License-Identifier: MIT
// Loading the web engine from its library, beside the desktop program's own.
#include "shell/gtk/web_engine_library.hpp"

#include <dlfcn.h>

#include <filesystem>

namespace glimra::shell::gtk {

std::expected<std::unique_ptr<WebEngine>, std::string> load_web_engine(
    std::shared_ptr<MainQueue> main, WebHostOptions options) {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&load_web_engine), &self) == 0 || !self.dli_fname) {
        return std::unexpected("cannot tell where the program's library lies");
    }
    const auto path = std::filesystem::path(self.dli_fname).parent_path() / GLIMRA_WEB_LIBRARY;
    // Never closed: its code runs until the program ends.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::unexpected(std::string("cannot load the web engine: ") + dlerror());
    auto* entry = reinterpret_cast<WebEngineEntry>(::dlsym(library, web_engine_symbol));
    if (!entry) return std::unexpected(std::string("no web engine in ") + path.string());
    std::string error;
    WebEngine* engine = entry(&main, &options, &error);
    if (!engine) return std::unexpected(error);
    return std::unique_ptr<WebEngine>(engine);
}

}  // namespace glimra::shell::gtk
