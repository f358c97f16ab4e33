#include "core/png_encoder.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <memory>

namespace glimra::core {

namespace {

// Level 4 is where libdeflate's size levels off for screenshots while it is still fast.
constexpr int kLevel = 4;
constexpr std::uint8_t kFilterUp = 2;
// Small enough for every decoder's chunk limit.
constexpr std::size_t kIdatChunk = 1u << 20;

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::array<std::uint8_t, 4> be{
        static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
        static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), be.begin(), be.end());
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data,
               std::size_t len) {
    put_u32(out, static_cast<std::uint32_t>(len));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    if (len > 0) {
        out.insert(out.end(), data, data + len);
    }
    // The CRC covers the type and the data; libdeflate's crc32 of nothing is 0, so it is fed the
    // type and data together.
    put_u32(out, libdeflate_crc32(0, out.data() + type_at, 4 + len));
}

// Each row: the Up filter byte, then every byte minus the one above it (zero above the first).
std::vector<std::uint8_t> filter_up(const RgbaImage& image, std::size_t channels) {
    const std::size_t row_len = 1 + std::size_t{image.width} * channels;
    const std::size_t stride = std::size_t{image.width} * 4;
    std::vector<std::uint8_t> out(row_len * image.height);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::uint8_t* dst = out.data() + y * row_len;
        *dst++ = kFilterUp;
        const std::uint8_t* cur = image.pixels.data() + y * stride;
        const std::uint8_t* prev = y > 0 ? cur - stride : nullptr;
        if (channels == 4) {
            for (std::size_t i = 0; i < stride; ++i) {
                dst[i] = static_cast<std::uint8_t>(cur[i] - (prev ? prev[i] : 0));
            }
            continue;
        }
        for (std::uint32_t x = 0; x < image.width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t i = std::size_t{x} * 4 + c;
                dst[std::size_t{x} * 3 + c] =
                    static_cast<std::uint8_t>(cur[i] - (prev ? prev[i] : 0));
            }
        }
    }
    return out;
}

}  // namespace

bool is_opaque(const RgbaImage& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
        if (image.pixels[i] != 255) {
            return false;
        }
    }
    return true;
}

std::expected<std::vector<std::uint8_t>, std::string> encode_png_fast(const RgbaImage& image) {
    if (!image.valid()) {
        return std::unexpected("image buffer does not match its size");
    }
    if (image.width == 0 || image.height == 0 || image.width > 0x7fffffffu ||
        image.height > 0x7fffffffu) {
        return std::unexpected("image size cannot be written as PNG");
    }
    const bool opaque = is_opaque(image);
    const std::vector<std::uint8_t> filtered = filter_up(image, opaque ? 3 : 4);

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(kLevel));
    if (!compressor) {
        return std::unexpected("out of memory");
    }
    std::vector<std::uint8_t> zlib(
        libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
    const std::size_t zlib_len = libdeflate_zlib_compress(
        compressor.get(), filtered.data(), filtered.size(), zlib.data(), zlib.size());
    if (zlib_len == 0) {
        return std::unexpected("compression failed");
    }

    std::vector<std::uint8_t> out;
    out.reserve(zlib_len + zlib_len / kIdatChunk * 12 + 64);
    constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.insert(out.end(), kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, image.width);
    put_u32(ihdr, image.height);
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(opaque ? 2 : 6), 0, 0, 0});
    put_chunk(out, "IHDR", ihdr.data(), ihdr.size());
    for (std::size_t at = 0; at < zlib_len; at += kIdatChunk) {
        put_chunk(out, "IDAT", zlib.data() + at, std::min(kIdatChunk, zlib_len - at));
    }
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace glimra::core
