// SPDX-License-Identifier: MIT
#include "core/ppm.hpp"

#include <cctype>
#include <optional>

namespace glimra::core {

namespace {

// Decodes a binary PPM (P6) into RGBA with alpha 255. decode_ppm checks the magic, then has the
// reader step through width, height, maximum value and the single byte that closes the header; the
// reader's offset is then where the pixels start. The calls must come in that order, as each moves
// the shared position on.
class HeaderReader {
public:
    explicit HeaderReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // The next decimal field, after white space and comments; nullopt when there is none.
    std::optional<std::uint64_t> number() {
        skip_space();
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (m_at < m_bytes.size() && std::isdigit(m_bytes[m_at]) && digits < 10) {
            value = value * 10 + (m_bytes[m_at++] - '0');
            ++digits;
        }
        // An eleventh digit refuses the field instead of starting a new one, leading zeros
        // included: 00000000255 is rejected. Ten digits always fit 64 bits.
        if (digits == 0 || (m_at < m_bytes.size() && std::isdigit(m_bytes[m_at]))) {
            return std::nullopt;
        }
        return value;
    }

    // Exactly one white-space byte ends the header.
    bool end_of_header() {
        // Takes one byte only, since the first sample may itself look like white space, such as
        // 0x0A or 0x20.
        if (m_at >= m_bytes.size() || !std::isspace(m_bytes[m_at])) return false;
        ++m_at;
        return true;
    }

    [[nodiscard]] std::size_t offset() const { return m_at; }

private:
    void skip_space() {
        while (m_at < m_bytes.size()) {
            // Stops at the newline, which the next turn skips as white space; a comment that never
            // ends runs to the end of the data, and number() then finds no digits.
            if (m_bytes[m_at] == '#') {
                while (m_at < m_bytes.size() && m_bytes[m_at] != '\n') ++m_at;
            } else if (std::isspace(m_bytes[m_at])) {
                ++m_at;
            } else {
                return;
            }
        }
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 2;  // after the magic
};

}  // namespace

std::expected<RgbaImage, std::string> decode_ppm(std::span<const std::uint8_t> bytes,
                                                 std::uint64_t max_pixels) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') {
        return std::unexpected("not a binary PPM image");
    }
    HeaderReader header(bytes);
    const auto width = header.number();
    const auto height = header.number();
    const auto maxval = header.number();
    // end_of_header comes last so that it runs only once the three fields are read.
    if (!width || !height || !maxval || !header.end_of_header()) {
        return std::unexpected("a PPM header that cannot be read");
    }
    if (*maxval != 255) return std::unexpected("a PPM image with other than 8 bits per channel");
    if (*width == 0 || *height == 0 || *width * *height > max_pixels) {
        return std::unexpected("a PPM image of an unusable size");
    }
    const std::uint64_t pixels = *width * *height;
    // The offset never passes the end, so the subtraction can't wrap. For "P6\n2 1\n255\n" it is
    // 11, and 6 bytes must follow; extra ones are ignored.
    if (bytes.size() - header.offset() < pixels * 3) {
        return std::unexpected("a PPM image cut short");
    }
    RgbaImage image{static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height), {}};
    image.pixels.resize(pixels * 4);
    const std::uint8_t* in = bytes.data() + header.offset();
    std::uint8_t* out = image.pixels.data();
    for (std::uint64_t i = 0; i < pixels; ++i, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
    return image;
}

}  // namespace glimra::core
