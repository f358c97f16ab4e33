// SPDX-License-Identifier: MIT
// Any bytes a page can send as a PNG: decoding answers an image or an error, never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/limits.hpp"
#include "core/png.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = glimra::core::decode_png({data, size});
    if (image) {
        if (!image->valid() || image->width > glimra::core::max_image_width ||
            image->height > glimra::core::max_image_height) {
            std::abort();
        }
    } else if (image.error().rfind("the image could not be read: ", 0) != 0) {
        std::abort();
    }
    // As a page's export of a monitor: never beyond its bounds, and the same pixels inside.
    const glimra::core::ImageBounds monitor{1920, 1080};
    auto bounded = glimra::core::decode_png({data, size}, monitor);
    if (bounded) {
        if (bounded->width > monitor.width || bounded->height > monitor.height || !image ||
            bounded->pixels != image->pixels) {
            std::abort();
        }
    } else if (bounded.error().rfind("the image could not be read: ", 0) != 0) {
        std::abort();
    }
    return 0;
}
