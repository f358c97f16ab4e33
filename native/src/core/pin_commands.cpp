// SPDX-License-Identifier: MIT
#include "core/pin_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimra::core {

std::expected<PinRequest, std::string> decode_pin_request(std::vector<std::uint8_t> body) {
    if (body.size() < pin_header_bytes) {
        return std::unexpected(
            arg_error("pin_image", "expected the place of the area before the PNG bytes"));
    }
    const auto u32_at = [&](std::size_t at) {
        return std::uint32_t{body[at]} | std::uint32_t{body[at + 1]} << 8 |
               std::uint32_t{body[at + 2]} << 16 | std::uint32_t{body[at + 3]} << 24;
    };
    PinRequest request{u32_at(0), u32_at(4), {}};
    body.erase(body.begin(), body.begin() + pin_header_bytes);
    request.png = std::move(body);
    return request;
}

std::expected<std::uint32_t, std::string> decode_pin_number(std::string_view command,
                                                            const Body& body) {
    const auto object = arg_object(command, body);
    if (!object) return std::unexpected(object.error());
    return u32_arg(command, **object, "pin");
}

namespace {

constexpr std::string_view zoom_command = "zoom_pin";

// A fraction of the window: a finite number from 0 to 1.
std::expected<double, std::string> fraction_arg(const Json& object, const char* key) {
    const auto value = arg_value(zoom_command, object, key);
    if (!value) return std::unexpected(value.error());
    const Json& v = **value;
    if (v.is_number()) {
        const double f = v.get<double>();
        if (std::isfinite(f) && f >= 0.0 && f <= 1.0) return f;
    }
    return std::unexpected(arg_kind_error(zoom_command, key, "a number from 0 to 1", v));
}

}  // namespace

std::expected<PinZoom, std::string> decode_pin_zoom(const Body& body) {
    const auto object = arg_object(zoom_command, body);
    if (!object) return std::unexpected(object.error());
    const Json& args = **object;
    PinZoom zoom;
    auto pin = u32_arg(zoom_command, args, "pin");
    if (!pin) return std::unexpected(pin.error());
    zoom.pin = *pin;
    const auto notches = arg_value(zoom_command, args, "notches");
    if (!notches) return std::unexpected(notches.error());
    // More notches than the table has levels say no more than the table's end.
    constexpr std::int64_t most = 1000;
    if (!(*notches)->is_number_integer() || (*notches)->get<std::int64_t>() < -most ||
        (*notches)->get<std::int64_t>() > most) {
        return std::unexpected(
            arg_kind_error(zoom_command, "notches", "a whole number of notches", **notches));
    }
    zoom.notches = static_cast<std::int32_t>((*notches)->get<std::int64_t>());
    for (auto [key, field] : {std::pair{"fx", &zoom.fx}, std::pair{"fy", &zoom.fy}}) {
        auto f = fraction_arg(args, key);
        if (!f) return std::unexpected(f.error());
        *field = *f;
    }
    return zoom;
}

std::pair<std::uint32_t, std::uint32_t> pin_window_size(std::uint32_t width, std::uint32_t height,
                                                        std::size_t zoom) {
    const std::uint64_t percent = pin_zoom_levels[std::min(zoom, pin_zoom_levels.size() - 1)];
    const auto side = [&](std::uint32_t s) {
        const std::uint64_t scaled = (std::uint64_t{s} * percent + 50) / 100;
        return static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(scaled, 1, std::numeric_limits<std::uint32_t>::max()));
    };
    return {side(width), side(height)};
}

std::size_t step_pin_zoom(std::size_t zoom, std::int32_t notches, std::uint32_t width,
                          std::uint32_t height) {
    zoom = std::min(zoom, pin_zoom_levels.size() - 1);
    const int direction = notches > 0 ? 1 : -1;
    for (std::int32_t left = notches > 0 ? notches : -notches; left > 0; --left) {
        if ((direction > 0 && zoom + 1 >= pin_zoom_levels.size()) || (direction < 0 && zoom == 0)) {
            break;
        }
        const std::size_t next = direction > 0 ? zoom + 1 : zoom - 1;
        const auto [w, h] = pin_window_size(width, height, next);
        // The image's own size is always within reach, whatever its sides.
        const bool away = direction > 0 ? next > pin_zoom_unzoomed : next < pin_zoom_unzoomed;
        if (away && direction > 0 && std::max(w, h) > pin_max_side) break;
        if (away && direction < 0 && std::min(w, h) < pin_min_side) break;
        zoom = next;
    }
    return zoom;
}

std::pair<std::int32_t, std::int32_t> pin_anchored_corner(double pointer_x, double pointer_y,
                                                          double fx, double fy, std::uint32_t width,
                                                          std::uint32_t height) {
    const auto corner = [](double pointer, double f, std::uint32_t side) {
        const double at = std::round(pointer - f * side);
        constexpr double low = std::numeric_limits<std::int32_t>::min();
        constexpr double high = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(std::clamp(at, low, high));
    };
    return {corner(pointer_x, fx, width), corner(pointer_y, fy, height)};
}

}  // namespace glimra::core
