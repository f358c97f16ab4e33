// SPDX-License-Identifier: MIT
#pragma once
// Whether bytes are a whole PNG, and what it holds.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "x11kit/display.hpp"

namespace glimra::bench {

// The file's last chunk is IEND: the writer has finished (or the file is cut at a chunk end).
bool ends_with_iend(const std::vector<unsigned char>& bytes);

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    [[nodiscard]] Rgb at(Point p) const;
};
std::optional<DecodedPng> decode_png(const std::vector<unsigned char>& bytes);

std::vector<unsigned char> read_file(const std::string& path);

}  // namespace glimra::bench
