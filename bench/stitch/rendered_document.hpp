// SPDX-License-Identifier: MIT
#pragma once
// A long document drawn with real fonts by cairo: anti-aliased text as a screen shows it.
#include <cstdint>

#include "core/image.hpp"

namespace glimra::bench {

// Paragraphs of /usr/share/common-licenses/GPL-3 in DejaVu Sans beside a flat sidebar, every
// few paragraphs a block of it in DejaVu Sans Mono on a tinted background; repeated to fill.
core::RgbaImage rendered_document(std::uint32_t width, std::uint32_t height);

}  // namespace glimra::bench
