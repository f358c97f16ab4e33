// SPDX-License-Identifier: MIT
#pragma once
// Converting grabbed BGRA pixels to RGBA, and the Windows build number that picks the alpha rule.
#include <cstdint>
#include <span>
#include <string_view>

namespace glimra::core {

// Windows builds before this one deliver alpha 0 for opaque pixels.
inline constexpr std::uint32_t alpha_repair_below_build = 9200;

enum class AlphaRule { Keep, RepairZero, Opaque };

AlphaRule alpha_rule_for_build(std::uint32_t build);

// In place: B,G,R,A -> R,G,B,A, then alpha per `rule` (RepairZero: 0 -> 255; Opaque: always 255).
void bgra_to_rgba(std::span<std::uint8_t> pixels, AlphaRule rule);
// The same from `in` into `out` (as many whole pixels as both hold), in one pass.
void bgra_to_rgba(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, AlphaRule rule);

// The "CurrentBuildNumber" text up to its first NUL, as an unsigned decimal; 0 when unusable.
std::uint32_t parse_build_number(std::u16string_view text);

}  // namespace glimra::core
