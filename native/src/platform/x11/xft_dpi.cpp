// SPDX-License-Identifier: MIT
#include "platform/x11/xft_dpi.hpp"

#include <X11/Xatom.h>

#include <charconv>
#include <cmath>

namespace glimra::platform::x11 {

namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The whole text must be a number, so "96dpi" is refused. from_chars ignores the locale, so the
// decimal mark is always a point; it also accepts "inf" and "nan", hence the finite check.
std::optional<double> parse_positive(std::string_view value) {
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) ||
        number <= 0) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
    std::optional<double> dpi;
    while (!resources.empty()) {
        const auto eol = resources.find('\n');
        // Without a newline `eol` is npos, and substr then takes all that is left.
        const std::string_view line = trim(resources.substr(0, eol));
        resources = eol == std::string_view::npos ? std::string_view{} : resources.substr(eol + 1);
        const auto colon = line.find(':');
        if (line.empty() || line.front() == '!' || colon == std::string_view::npos) continue;
        // Only the exact name counts; a wildcard entry such as "*dpi" is passed over.
        if (trim(line.substr(0, colon)) != "Xft.dpi") continue;
        // Overwrites an earlier value even when this one does not parse: 144 followed by "abc"
        // gives nothing, not 144.
        dpi = parse_positive(trim(line.substr(colon + 1)));
    }
    return dpi;
}

std::string read_resource_manager(Display* display, Window root) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units; 16 MiB is far beyond any real resource database.
    const int status = XGetWindowProperty(display, root, XA_RESOURCE_MANAGER, 0, 1L << 22, False,
                                          XA_STRING, &type, &format, &items, &remaining, &data);
    std::string text;
    // A missing property is also a Success, but with type None, and leaves the text empty.
    if (status == Success && data && type == XA_STRING && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), items);
    }
    // Xlib allocated the buffer, so it is freed even when its type or format was refused.
    if (data) XFree(data);
    return text;
}

float scale_from_resources(std::string_view resources) {
    const auto dpi = xft_dpi(resources);
    // 144 gives 1.5, and 96 gives 1.0, the same as no usable entry.
    return dpi ? static_cast<float>(*dpi / 96.0) : 1.0f;
}

}  // namespace glimra::platform::x11
