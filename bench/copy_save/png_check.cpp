// SPDX-License-Identifier: MIT
#include "png_check.hpp"

#include <spng.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <memory>

namespace glimra::bench {

// Tells whether a byte buffer is a finished PNG, decodes it to RGBA through libspng and reads
// single pixels from the result. The end check compares just the signature and the last 12 bytes,
// and leaves the chunks between them to decode_png.
bool ends_with_iend(const std::vector<unsigned char>& bytes) {
    static constexpr std::array<unsigned char, 12> iend{0,   0,   0,    0,    'I',  'E',
                                                        'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P',  'N',  'G',
                                                            0x0D, 0x0A, 0x1A, 0x0A};
    // The size test must come first: with fewer than 20 bytes the comparisons below could reach
    // outside the buffer.
    return bytes.size() >= signature.size() + iend.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin()) &&
           std::equal(iend.begin(), iend.end(), bytes.end() - iend.size());
}

Rgb DecodedPng::at(Point p) const {
    // Four bytes per pixel, rows without padding: at width 100 the point (3, 2) starts at (2 * 100
    // + 3) * 4 = 812.
    const std::size_t i = (std::size_t(p.y) * width + std::size_t(p.x)) * 4;
    if (i + 3 >= rgba.size()) return {};
    return Rgb{rgba[i], rgba[i + 1], rgba[i + 2]};
}

std::optional<DecodedPng> decode_png(const std::vector<unsigned char>& bytes) {
    // The context is freed on every return below, the early ones included.
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0)
        return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return std::nullopt;
    std::size_t size = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0) return std::nullopt;
    DecodedPng out{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size)};
    if (spng_decode_image(ctx.get(), out.rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
        return std::nullopt;
    return out;
}

// A file that cannot be opened and an empty one both give an empty vector, which ends_with_iend
// rejects.
std::vector<unsigned char> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace glimra::bench
