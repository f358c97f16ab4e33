// SPDX-License-Identifier: MIT
#include "core/image_protocol.hpp"

#include <optional>

namespace glimra::core {

namespace {

// The number of "/pin/<digits>": at most nine digits, so any of them fits.
std::optional<std::uint32_t> pin_path(std::string_view path) {
    constexpr std::string_view head = "/pin/";
    if (!path.starts_with(head)) return std::nullopt;
    const std::string_view digits = path.substr(head.size());
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return number;
}

}  // namespace

ImageRoute route_image_path(std::string_view path) {
    if (const auto q = path.find('?'); q != std::string_view::npos) {
        path = path.substr(0, q);
    }
    if (const auto pin = pin_path(path)) {
        return {ImageSource::Pin, "image/png", *pin};
    }
    if (path.size() < 7) {
        return {ImageSource::None, "text/plain"};
    }
    const std::string_view head = path.substr(0, 7);
    if (head == "/frozen") {
        return {ImageSource::Frozen, "image/bmp"};
    }
    if (head == "/scroll") {
        return {ImageSource::Scroll, "image/png"};
    }
    return {ImageSource::None, "text/plain"};
}

SchemeResponse serve_image(const AppState& state, std::string_view path) {
    const ImageRoute route = route_image_path(path);
    SchemeResponse response;
    response.headers = {{"Content-Type", std::string(route.content_type)},
                        {"Cache-Control", "no-store"},
                        {"Access-Control-Allow-Origin", "*"}};
    SharedBytes body;
    if (route.source == ImageSource::Frozen) {
        body = state.frozen_image_bytes.get();
    } else if (route.source == ImageSource::Scroll) {
        body = state.scroll_result.get();
    } else if (route.source == ImageSource::Pin) {
        body = state.pins.png(route.pin);
    }
    if (!is_empty(body)) {
        response.status = 200;
        response.body = std::move(body);
    }
    return response;
}

}  // namespace glimra::core
