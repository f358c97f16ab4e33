// SPDX-License-Identifier: MIT
#pragma once
// The file format of a saved image, decided by its name alone.
#include <string>
#include <string_view>

namespace glimra::core {

enum class ImageFormat { Png, Jpeg, Webp };

// ".jpg" / ".jpeg" is JPEG, ".webp" WebP, anything else PNG; any letter case counts.
ImageFormat format_for_name(std::string_view path);

// `path` as it is when its name ends in an extension of a format above, else with ".png" added,
// so "photo.jpg" stays "photo.jpg" and "notes" becomes "notes.png".
std::string with_image_extension(std::string_view path);

// "png", "jpg", "webp": the extension written for a format.
std::string_view extension_of(ImageFormat format);

}  // namespace glimra::core
