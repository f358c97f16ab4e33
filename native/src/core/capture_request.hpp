// SPDX-License-Identifier: MIT
#pragma once
// `glimra capture`: its options, the request a running copy (or a short-lived one) carries out,
// and the answer it gives back, both as one line of JSON on the instance socket.
#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/region.hpp"

namespace glimra::core {

enum class CaptureSource { Full, Monitor, MonitorUnderPointer, Area, Window, Interactive };

struct CaptureRequest {
    CaptureSource source = CaptureSource::Full;
    std::uint32_t monitor = 0;  // --monitor N, counting from 0 as the desktop lists them
    Rect area{};                // --area, in the X server's pixels
    bool frame = true;          // --window with the window manager's frame
    std::chrono::milliseconds delay{0};
    // Files or folders (absolute once the launcher has them), "-" for standard output.
    std::vector<std::string> outputs;
    bool clipboard = false;
    bool operator==(const CaptureRequest&) const = default;
};

// The arguments after "capture". The error is one line for standard error (exit code 2).
std::expected<CaptureRequest, std::string> parse_capture_args(
    std::span<const std::string_view> args);

// The options as --help lists them.
std::string capture_help_text();

// The running copy's answer: the files written, whether standard output gets the PNG that
// follows the line, or why nothing was captured.
struct CaptureAnswer {
    bool ok = false;
    std::string error{};
    std::vector<std::string> paths{};
    bool png_follows = false;
    bool operator==(const CaptureAnswer&) const = default;
};

// One line each (no newline), as the instance socket carries them after their keyword.
std::string request_json(const CaptureRequest& request);
std::expected<CaptureRequest, std::string> request_from_json(std::string_view text);
std::string answer_json(const CaptureAnswer& answer);
std::expected<CaptureAnswer, std::string> answer_from_json(std::string_view text);

// The smallest rectangle holding every one of `rects` (an empty list gives an empty one).
Rect bounding_rect(std::span<const Rect> rects);
// Whether `inner` lies wholly inside `outer`.
bool contains(const Rect& outer, const Rect& inner);

}  // namespace glimra::core
