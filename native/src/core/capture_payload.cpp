// SPDX-License-Identifier: MIT
#include "core/capture_payload.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace glimra::core {

// Turns pointer positions into integers and writes the payload of a finished capture as JSON text.
// The payload is joined by hand, which fixes the key order, and its scale goes through json_float
// because JSON has no NaN or infinity.
std::int32_t pointer_coordinate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    // The limits are tested before the cast, since converting an out-of-range double is undefined;
    // infinities end here too.
    if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(t);
}

std::string json_float(float value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string out(buf, end);
    // 1.5 and 1e+20 stay as they are, while 2 becomes 2.0.
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

std::string capture_ready_payload(std::int32_t x, std::int32_t y, std::uint32_t width,
                                  std::uint32_t height, float scale,
                                  std::optional<std::uint64_t> shared_frame,
                                  std::string_view windows_json) {
    // windows_json goes in verbatim, so it must already be valid JSON.
    return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           ",\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"scale\":" + json_float(scale) +
           (shared_frame ? ",\"frame\":" + std::to_string(*shared_frame) : std::string()) +
           (windows_json.empty() ? std::string() : ",\"windows\":" + std::string(windows_json)) +
           "}";
}

}  // namespace glimra::core
