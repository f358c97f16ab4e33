// SPDX-License-Identifier: MIT
#include "core/png.hpp"

#include <spng.h>

#include <memory>
#include <new>
#include <optional>

#include "core/limits.hpp"

namespace glimra::core {

namespace {

// Reads and writes PNG through libspng, with a fresh context per call that its unique_ptr frees on
// every return path. Both decode_png overloads go through decode, which judges the header's size
// before it allocates pixels and then decodes either in one call or row by row. png_size stops
// after the header, and encode_png goes the other way, from an RGBA buffer to a byte vector.
// Failures come back as text in std::expected.
struct SpngDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngCtx = std::unique_ptr<spng_ctx, SpngDeleter>;

constexpr std::string_view read_failure = "the image could not be read: ";

std::string spng_error(int code) {
    return std::string(read_failure) + spng_strerror(code);
}

// Refused from the header alone, before a byte of pixels is allocated.
std::expected<void, std::string> check_size(const spng_ihdr& ihdr) {
    // The product is taken in 64 bits because in 32 it could wrap: 70000 x 70000 is 4,900,000,000,
    // which would come out as 605,032,704.
    if (ihdr.width <= max_image_width && ihdr.height <= max_image_height &&
        std::uint64_t{ihdr.width} * ihdr.height <= max_image_pixels) {
        return {};
    }
    return std::unexpected(std::string(read_failure) + std::to_string(ihdr.width) + " x " +
                           std::to_string(ihdr.height) + " pixels is larger than the " +
                           std::to_string(max_image_width) + " x " +
                           std::to_string(max_image_height) + " and " +
                           std::to_string(max_image_pixels) + "-pixel limit");
}

std::string beyond_bounds(const spng_ihdr& ihdr, ImageBounds bounds) {
    return std::string(read_failure) + std::to_string(ihdr.width) + " x " +
           std::to_string(ihdr.height) + " pixels is larger than the captured " +
           std::to_string(bounds.width) + " x " + std::to_string(bounds.height);
}

// Ancillary chunks a decode keeps (text, profiles): none of the program's images needs them.
constexpr std::size_t bounded_chunk_cache = std::size_t{1} << 20;

std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes,
                                             std::optional<ImageBounds> bounds) {
    SpngCtx ctx(spng_ctx_new(0));
    if (!ctx) {
        return std::unexpected("out of memory");
    }
    // Loose here so that check_size, with its clearer words, is what refuses a size.
    spng_set_image_limits(ctx.get(), 0x7FFFFFFFu, 0x7FFFFFFFu);
    spng_set_chunk_limits(ctx.get(), 1u << 26, bounds ? bounded_chunk_cache : 1u << 28);
    // A checksum mismatch is an error in ancillary chunks as well as in critical ones.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    // libspng reads from the caller's bytes without copying them, so they must stay in place until
    // the context is gone.
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) {
        return std::unexpected(spng_error(rc));
    }
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) {
        return std::unexpected(spng_error(rc));
    }
    if (auto fits = check_size(ihdr); !fits) {
        return std::unexpected(fits.error());
    }
    // Each side is compared on its own, not the area: within bounds of 1920 x 1080, an image of
    // 1080 x 1920 is refused.
    if (bounds && (ihdr.width > bounds->width || ihdr.height > bounds->height)) {
        return std::unexpected(beyond_bounds(ihdr, *bounds));
    }
    std::size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
        return std::unexpected(spng_error(rc));
    }
    RgbaImage image{ihdr.width, ihdr.height, {}};
    const std::size_t row = std::size_t{ihdr.width} * 4;
    // The row loop below places rows by this arithmetic, so libspng must agree with it: 1920 x
    // 1080 makes rows of 7680 bytes and 8,294,400 in all.
    if (size != row * ihdr.height) {
        return std::unexpected(std::string(read_failure) + "unexpected decoded size");
    }
    try {
        // Only an image that is not interlaced delivers its rows once each from top to bottom,
        // which the appending loop further down relies on.
        if (!bounds || ihdr.interlace_method != 0) {
            // An interlaced image's passes write all over it: it needs its whole buffer.
            image.pixels.resize(size);
            // SPNG_DECODE_TRNS carries a tRNS chunk's transparency into the alpha bytes; without
            // it such pixels would come out opaque.
            if (int rc = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8,
                                           SPNG_DECODE_TRNS)) {
                return std::unexpected(spng_error(rc));
            }
            return image;
        }
        // Row by row into reserved (untouched) memory: only rows that decode are paid for.
        image.pixels.reserve(size);
        // With no buffer given, this call only prepares the decode; the pixels come from
        // spng_decode_row.
        if (int rc = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                                       SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
            return std::unexpected(spng_error(rc));
        }
        for (std::uint32_t y = 0; y < ihdr.height; ++y) {
            // Stays within the reserved capacity, so nothing is moved, and the new space begins
            // exactly at y * row.
            image.pixels.resize(image.pixels.size() + row);
            const int rc =
                spng_decode_row(ctx.get(), image.pixels.data() + std::size_t{y} * row, row);
            // libspng reports the final row with SPNG_EOI instead of 0: three rows give 0, 0,
            // SPNG_EOI. The same code on an earlier row counts as a failure.
            if (rc != 0 && !(rc == SPNG_EOI && y + 1 == ihdr.height)) {
                return std::unexpected(spng_error(rc));
            }
        }
    } catch (const std::bad_alloc&) {
        // Raised by the vector's reserve or resize; rows decoded so far are dropped with the
        // image.
        return std::unexpected(std::string(read_failure) + "out of memory");
    }
    return image;
}

}  // namespace

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    return decode(bytes, std::nullopt);
}

// The bounds come on top of the limits in check_size, which is asked first and words the error if
// both are exceeded.
std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes,
                                                 ImageBounds bounds) {
    return decode(bytes, bounds);
}

// check_size is not applied here, so a size returned by this function may still be one that
// decode_png refuses.
std::expected<ImageBounds, std::string> png_size(std::span<const std::uint8_t> bytes) {
    SpngCtx ctx(spng_ctx_new(0));
    if (!ctx) {
        return std::unexpected("out of memory");
    }
    spng_set_image_limits(ctx.get(), 0x7FFFFFFFu, 0x7FFFFFFFu);
    spng_set_chunk_limits(ctx.get(), 1u << 26, bounded_chunk_cache);
    if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) {
        return std::unexpected(spng_error(rc));
    }
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) {
        return std::unexpected(spng_error(rc));
    }
    return ImageBounds{ihdr.width, ihdr.height};
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaImage& image) {
    // The encoder is handed a bare pointer and length below, so the buffer has to match the
    // declared size first.
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    SpngCtx ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        return std::unexpected("out of memory");
    }
    // Must be set before encoding: it makes libspng allocate the output itself, which
    // spng_get_png_buffer then hands over.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (int rc = spng_set_ihdr(ctx.get(), &ihdr)) {
        return std::unexpected(spng_error(rc));
    }
    // SPNG_FMT_PNG says the pixels are already laid out as the header describes, 8-bit RGBA;
    // SPNG_ENCODE_FINALIZE adds the closing IEND chunk.
    if (int rc = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(),
                                   SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
        return std::unexpected(spng_error(rc));
    }
    std::size_t len = 0;
    int rc = 0;
    void* buf = spng_get_png_buffer(ctx.get(), &len, &rc);
    if (!buf) {
        return std::unexpected(spng_error(rc));
    }
    // The buffer now belongs to this function, and it is owned before the copy so that a throwing
    // vector allocation can't leak it.
    std::unique_ptr<void, decltype(&std::free)> owned(buf, &std::free);
    const auto* begin = static_cast<const std::uint8_t*>(buf);
    return std::vector<std::uint8_t>(begin, begin + len);
}

}  // namespace glimra::core
