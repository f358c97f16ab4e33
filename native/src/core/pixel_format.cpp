// SPDX-License-Identifier: MIT
#include "core/pixel_format.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace glimra::core {

// Turns grabbed BGRA bytes into RGBA, settling alpha in the same pass, and reads the build number
// that picks the alpha rule. Both bgra_to_rgba overloads run the same loops over swizzle, four
// pixels at a time and then singly. parse_build_number answers 0 for text it can't use, and 0 is
// below 9200, so handing that result on here gives RepairZero.
AlphaRule alpha_rule_for_build(std::uint32_t build) {
    return build < alpha_repair_below_build ? AlphaRule::RepairZero : AlphaRule::Keep;
}

namespace {

// little-endian word: 0xAARRGGBB -> 0xAABBGGRR, then alpha per the rule. For single words
// and for GCC's vector words alike.
template <typename Word>
Word swizzle(Word v, AlphaRule rule) {
    // Green and alpha keep their places while blue and red change ends: 0x80112233 becomes
    // 0x80332211.
    Word px = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    if (rule == AlphaRule::Opaque) {
        px |= 0xFF000000u;
    } else if (rule == AlphaRule::RepairZero) {
        // On a single word the comparison yields 1, not all ones, and 1 & 0xFF000000 is 0, so the
        // mask form below would do nothing here.
        if constexpr (std::is_integral_v<Word>) {
            if ((px >> 24) == 0) px |= 0xFF000000u;
        } else {
            px |= (Word)((px >> 24) == 0) & 0xFF000000u;  // lanes of all ones where true
        }
    }
    return px;
}

// Four pixels a step, the width every x86-64 has: g++ leaves a plain loop of unknown length
// scalar at -O2, and a 4K frame is 8 million pixels.
using Words = std::uint32_t __attribute__((vector_size(16)));

}  // namespace

void bgra_to_rgba(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, AlphaRule rule) {
    // Bytes past the last whole pixel are left alone: 43 bytes in and 40 out make 10 pixels, 8 for
    // the vector loop and 2 for the scalar one.
    const std::size_t n = std::min(in.size(), out.size()) / 4;
    const std::uint8_t* from = in.data();
    std::uint8_t* to = out.data();
    constexpr std::size_t step = sizeof(Words) / 4;
    std::size_t i = 0;
    for (; i + step <= n; i += step) {
        Words v;
        std::memcpy(&v, from + i * 4, sizeof v);
        const Words px = swizzle(v, rule);
        std::memcpy(to + i * 4, &px, sizeof px);
    }
    for (; i < n; ++i) {
        std::uint32_t v;
        std::memcpy(&v, from + i * 4, 4);
        const std::uint32_t px = swizzle(v, rule);
        std::memcpy(to + i * 4, &px, 4);
    }
}

void bgra_to_rgba(std::span<std::uint8_t> pixels, AlphaRule rule) {
    // Sharing one buffer works because each step loads its pixels whole before storing them at the
    // same offsets.
    bgra_to_rgba(std::span<const std::uint8_t>(pixels), pixels, rule);
}

namespace {

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool to_utf8(std::u16string_view in, std::string& out) {
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::uint32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) {
                return false;
            }
            // Takes in the low half too, so the loop moves on past the pair: D83D DE00 gives
            // 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

}  // namespace

std::uint32_t parse_build_number(std::u16string_view text) {
    const auto nul = text.find(u'\0');
    if (nul != std::u16string_view::npos) {
        text = text.substr(0, nul);
    }
    std::string utf8;
    if (!to_utf8(text, utf8)) {
        return 0;
    }
    std::string_view digits = utf8;
    // One leading plus is allowed; a lone plus leaves nothing and gives 0, and a second one fails
    // the digit test.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return 0;
    }
    std::uint64_t value = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') {
            return 0;
        }
        value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        // Tested after each digit, so value fits 32 bits before the next multiplication and the
        // 64-bit sum can't overflow; 4294967296 gives 0.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return 0;
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace glimra::core
