#include "core/image_protocol.hpp"

namespace glimra::core {

ImageRoute route_image_path(std::string_view path) {
    if (const auto q = path.find('?'); q != std::string_view::npos) {
        path = path.substr(0, q);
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
    }
    if (!is_empty(body)) {
        response.status = 200;
        response.body = std::move(body);
    }
    return response;
}

}  // namespace glimra::core
