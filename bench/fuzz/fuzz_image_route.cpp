// SPDX-License-Identifier: MIT
// Any path a page can ask of the "glim" scheme: 404 or one of the two images, three headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/image_protocol.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glimra::core;
    static AppState* state = [] {
        auto* s = new AppState;
        s->frozen_image_bytes.set(share_bytes({'B', 'M'}));
        return s;
    }();
    const std::string_view path(reinterpret_cast<const char*>(data), size);
    const SchemeResponse response = serve_image(*state, path);
    if (response.headers.size() != 3) std::abort();
    if (response.status != 200 && response.status != 404) std::abort();
    if (response.status == 200 && route_image_path(path).source != ImageSource::Frozen)
        std::abort();
    return 0;
}
