// SPDX-License-Identifier: MIT
#pragma once
// The "glim" scheme: serves the frozen monitor and the scroll result from memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_state.hpp"
#include "core/bytes.hpp"

namespace glimra::core {

enum class ImageSource { None, Frozen, Scroll, Pin };

struct ImageRoute {
    ImageSource source;
    std::string_view content_type;
    std::uint32_t pin = 0;  // the pin's number for ImageSource::Pin
};

// Route a request path (a query after '?' is ignored): "/pin/" and a pin's number, else by
// its first seven characters.
ImageRoute route_image_path(std::string_view path);

struct SchemeResponse {
    int status = 404;
    std::vector<std::pair<std::string, std::string>> headers;  // in sending order
    SharedBytes body;                                          // null for an empty body
};

// The full answer for `path`, reading the one buffer it names from `state`.
SchemeResponse serve_image(const AppState& state, std::string_view path);

}  // namespace glimra::core
