// SPDX-License-Identifier: MIT
#include "core/capture_request.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/commands.hpp"

namespace glimra::core {

namespace {

// Carries a capture order from the command line to the copy that runs it, and the outcome back.
// parse_capture_args turns options into a CaptureRequest with small parsers that accept a text
// only when all of it is used up. request_json and request_from_json move that request as one line
// of JSON, and the answer pair does the same for the reply; the readers report bad input as an
// error value. The rectangle helpers add edges in 64 bits. The delay limit here binds both the
// option parser and the JSON reader.
constexpr double max_delay_seconds = 3600;

// Digits only, with nothing before or after: "12" gives 12, while "", "-1", "12a" and "4294967296"
// (one past the range) give nothing.
std::optional<std::uint32_t> parse_count(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "WxH+X+Y": a size of at least 1 x 1 at a place that is not negative (the X server's root
// window starts at 0, 0).
std::optional<Rect> parse_area(std::string_view text) {
    const auto x = text.find('x');
    const auto plus1 = text.find('+');
    // The first plus must come after the x, or the length of the height text below would wrap
    // around.
    if (x == std::string_view::npos || plus1 == std::string_view::npos || plus1 < x) {
        return std::nullopt;
    }
    // In "640x480+10+20" the x is at 3 and the pluses at 7 and 10. A third plus would stay in the
    // last part, where parse_count refuses it.
    const auto plus2 = text.find('+', plus1 + 1);
    if (plus2 == std::string_view::npos) return std::nullopt;
    const auto w = parse_count(text.substr(0, x));
    const auto h = parse_count(text.substr(x + 1, plus1 - x - 1));
    const auto left = parse_count(text.substr(plus1 + 1, plus2 - plus1 - 1));
    const auto top = parse_count(text.substr(plus2 + 1));
    // The place is parsed unsigned but stored signed, so a value above 2147483647 is refused
    // rather than turned negative.
    constexpr auto most = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    if (!w || !h || !left || !top || *w == 0 || *h == 0 || *left > most || *top > most) {
        return std::nullopt;
    }
    return Rect{static_cast<std::int32_t>(*left), static_cast<std::int32_t>(*top), *w, *h};
}

std::optional<std::chrono::milliseconds> parse_delay(std::string_view text) {
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars also reads "inf" and "nan"; a NaN would pass both range comparisons, so the
    // finite check has to catch it.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(seconds) ||
        seconds < 0 || seconds > max_delay_seconds) {
        return std::nullopt;
    }
    // Rounds to the nearest millisecond: 1.5 gives 1500, 0.0004 gives 0.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000)));
}

// Returns the bare error value, which converts to whichever expected type the caller returns, with
// a request in it or void.
std::unexpected<std::string> usage(const std::string& why) {
    return std::unexpected("glimra capture: " + why + "; see glimra --help");
}

}  // namespace

std::expected<CaptureRequest, std::string> parse_capture_args(
    std::span<const std::string_view> args) {
    CaptureRequest request;
    std::optional<std::string_view> source;
    bool no_frame = false;
    // Remembers which option named the source. Repeating that option is allowed, so "--monitor 1
    // --monitor 2" captures monitor 2, but a different one is refused.
    const auto set_source = [&](std::string_view option, CaptureSource s) -> bool {
        if (source && *source != option) return false;
        source = option;
        request.source = s;
        return true;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again as an option. The value is taken as it stands, even when it starts with
        // dashes.
        const auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        const auto one_source = [&](CaptureSource s) -> std::expected<void, std::string> {
            if (!set_source(arg, s)) {
                return usage(std::string(arg) + " and " + std::string(*source) +
                             " name two things to capture");
            }
            return {};
        };
        // Starts as success, so options that name no source pass the check at the end of the loop.
        std::expected<void, std::string> ok;
        if (arg == "--full") {
            ok = one_source(CaptureSource::Full);
        } else if (arg == "--monitor-under-pointer") {
            ok = one_source(CaptureSource::MonitorUnderPointer);
        } else if (arg == "--window") {
            ok = one_source(CaptureSource::Window);
        } else if (arg == "--interactive") {
            ok = one_source(CaptureSource::Interactive);
        } else if (arg == "--no-frame") {
            no_frame = true;
        } else if (arg == "--clipboard") {
            request.clipboard = true;
        } else if (arg == "--monitor") {
            const auto v = value();
            const auto n = v ? parse_count(*v) : std::nullopt;
            // A missing value and an unreadable one end in the same message.
            if (!n) return usage("--monitor takes a number, counting from 0");
            request.monitor = *n;
            ok = one_source(CaptureSource::Monitor);
        } else if (arg == "--area") {
            const auto v = value();
            const auto area = v ? parse_area(*v) : std::nullopt;
            if (!area) return usage("--area takes WIDTHxHEIGHT+X+Y, for example 640x480+10+20");
            request.area = *area;
            ok = one_source(CaptureSource::Area);
        } else if (arg == "--delay") {
            const auto v = value();
            const auto delay = v ? parse_delay(*v) : std::nullopt;
            if (!delay) return usage("--delay takes seconds, from 0 to 3600");
            request.delay = *delay;
        } else if (arg == "--output") {
            const auto v = value();
            if (!v || v->empty()) return usage("--output takes a file, a folder or -");
            request.outputs.emplace_back(*v);
        } else {
            return usage("unknown option '" + std::string(arg) + "'");
        }
        if (!ok) return std::unexpected(ok.error());
    }
    // Checked after the loop because --no-frame may come before --window. Full is the default
    // source, so --no-frame alone fails as well.
    if (no_frame && request.source != CaptureSource::Window) {
        return usage("--no-frame goes with --window");
    }
    request.frame = !no_frame;
    // Only "-" is limited to one use; a file or folder may be named repeatedly.
    if (std::count(request.outputs.begin(), request.outputs.end(), "-") > 1) {
        return usage("standard output can take the image once");
    }
    return request;
}

// help_text appends this block whole, so it keeps that text's indentation and ends with a newline.
std::string capture_help_text() {
    return "Captures from the command line (the running copy takes them, else a short-lived\n"
           "one; the overlay shows only with --interactive):\n"
           "  glimra capture [WHAT] [--delay SECONDS] [--output PATH]... [--clipboard]\n"
           "  --full                   every monitor as one image (the default)\n"
           "  --monitor N              monitor N, counting from 0 as xrandr --listmonitors does\n"
           "  --monitor-under-pointer  the monitor under the pointer\n"
           "  --area WxH+X+Y           a rectangle in the X server's pixels\n"
           "  --window                 the active window with its frame (--no-frame: without)\n"
           "  --interactive            the overlay: select, then Enter or Ctrl+S sends the\n"
           "                           image where the other options say\n"
           "  --delay SECONDS          wait first (the tray icon's tooltip counts down)\n"
           "  --output PATH            a file (.png, .jpg, .webp by its name), a folder (a name\n"
           "                           from the settings' pattern), or - for a PNG on standard\n"
           "                           output; may be given more than once\n"
           "  --clipboard              copy the image to the clipboard\n"
           "  Without --output or --clipboard the image goes to the save folder. The paths\n"
           "  written are printed; exit code 0 when done, 1 when the capture failed, 2 for a\n"
           "  usage error.\n";
}

// The source travels as its enum number and the area as an array read back by position, so both
// ends must agree on the order of CaptureSource and of the four area values.
std::string request_json(const CaptureRequest& request) {
    Json j{
        {"source", static_cast<int>(request.source)},
        {"monitor", request.monitor},
        {"area", {request.area.x, request.area.y, request.area.width, request.area.height}},
        {"frame", request.frame},
        {"delay_ms", request.delay.count()},
        {"outputs", request.outputs},
        {"clipboard", request.clipboard},
    };
    // An indent of -1 keeps the output on one line. The replace handler puts U+FFFD where a path
    // holds invalid UTF-8; the default handler would throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<CaptureRequest, std::string> request_from_json(std::string_view text) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::unexpected("not a capture request");
    // at() throws on a missing key and get() on a wrong type; the catch below turns both into the
    // one error.
    try {
        CaptureRequest r;
        const int source = j.at("source").get<int>();
        // Checked before the cast, with Interactive as the highest value; a source added after it
        // would be refused until this bound moves.
        if (source < 0 || source > static_cast<int>(CaptureSource::Interactive)) {
            return std::unexpected("not a capture request");
        }
        r.source = static_cast<CaptureSource>(source);
        r.monitor = j.at("monitor").get<std::uint32_t>();
        const auto& a = j.at("area");
        r.area = Rect{a.at(0).get<std::int32_t>(), a.at(1).get<std::int32_t>(),
                      a.at(2).get<std::uint32_t>(), a.at(3).get<std::uint32_t>()};
        r.frame = j.at("frame").get<bool>();
        const auto delay = j.at("delay_ms").get<std::int64_t>();
        // The sender's delay is checked again here: 0 to 3600000 milliseconds.
        if (delay < 0 || delay > static_cast<std::int64_t>(max_delay_seconds * 1000)) {
            return std::unexpected("not a capture request");
        }
        r.delay = std::chrono::milliseconds(delay);
        r.outputs = j.at("outputs").get<std::vector<std::string>>();
        r.clipboard = j.at("clipboard").get<bool>();
        return r;
    } catch (const Json::exception&) {
        return std::unexpected("not a capture request");
    }
}

// Error texts and paths may hold invalid UTF-8 too, so the dump settings match those of
// request_json.
std::string answer_json(const CaptureAnswer& answer) {
    Json j{{"ok", answer.ok},
           {"error", answer.error},
           {"paths", answer.paths},
           {"png_follows", answer.png_follows}};
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::expected<CaptureAnswer, std::string> answer_from_json(std::string_view text) {
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::unexpected("not an answer");
    try {
        // All four keys must be there, even an empty error on success, as answer_json writes them.
        return CaptureAnswer{j.at("ok").get<bool>(), j.at("error").get<std::string>(),
                             j.at("paths").get<std::vector<std::string>>(),
                             j.at("png_follows").get<bool>()};
    } catch (const Json::exception&) {
        return std::unexpected("not an answer");
    }
}

// Tracks the outermost edges, then turns them back into a size. A 1920 x 1080 monitor at 0, 0 and
// a 1280 x 1024 one at -1280, 0 give x -1280, width 3200 and height 1080.
Rect bounding_rect(std::span<const Rect> rects) {
    if (rects.empty()) return {};
    std::int64_t left = rects[0].x, top = rects[0].y;
    // The right and bottom edges are sums that can exceed the signed 32-bit range, hence the
    // 64-bit values.
    std::int64_t right = left + rects[0].width, bottom = top + rects[0].height;
    for (const auto& r : rects) {
        left = std::min<std::int64_t>(left, r.x);
        top = std::min<std::int64_t>(top, r.y);
        right = std::max<std::int64_t>(right, std::int64_t{r.x} + r.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{r.y} + r.height);
    }
    return Rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// Shared edges count as inside, so a rectangle contains itself. The far edges are added in 64
// bits, where x plus width cannot overflow.
bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
           std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

}  // namespace glimra::core
