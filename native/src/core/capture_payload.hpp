// SPDX-License-Identifier: MIT
#pragma once
// Pointer conversion and the "capture-ready" payload of the capture flow.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glimra::core {

// Truncates toward zero and clamps to the signed 32-bit range; NaN becomes 0.
std::int32_t pointer_coordinate(double value);

// The shortest decimal that reads back as the same float, with ".0" on whole numbers;
// "null" for a non-finite value.
std::string json_float(float value);

// {"x":..,"y":..,"width":..,"height":..,"scale":..} with the keys in this order, and
// "frame": N when the pixels follow in shared memory as frame N, and "windows": the given JSON
// array (the windows on the monitor, core/screen_windows.hpp) last when there is one.
std::string capture_ready_payload(std::int32_t x, std::int32_t y, std::uint32_t width,
                                  std::uint32_t height, float scale,
                                  std::optional<std::uint64_t> shared_frame = std::nullopt,
                                  std::string_view windows_json = {});

}  // namespace glimra::core
