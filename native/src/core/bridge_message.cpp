// SPDX-License-Identifier: MIT
#include "core/bridge_message.hpp"

#include <algorithm>

#include "core/limits.hpp"

namespace glimra::core {

// Screens what a page sends before a command sees it, and works out how much of a raw body to
// read. Parsing first scans the text for bracket depth, skipping string contents and escaped
// quotes, and only text within the limit goes on to the JSON parser. The remaining functions are
// plain arithmetic and error wording for the code that reads a body.
bool json_depth_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth 0 leaves the unsigned count alone instead of wrapping it;
            // the parser rejects such text later.
            --depth;
        }
    }
    return true;
}

std::expected<BridgeCall, std::string> parse_bridge_message(std::string_view text) {
    if (!json_depth_within(text, max_json_depth)) {
        return std::unexpected("the command's arguments are nested too deeply");
    }
    // Exceptions are off, so bad JSON becomes a discarded value, which is not an object and fails
    // the check below.
    Json message = Json::parse(text, nullptr, false);
    const auto cmd = message.is_object() ? message.find("cmd") : message.end();
    if (!message.is_object() || cmd == message.end() || !cmd->is_string()) {
        return std::unexpected("malformed bridge message");
    }
    BridgeCall call{cmd->get<std::string>(), Json::object()};
    if (const auto args = message.find("args"); args != message.end()) {
        call.args = std::move(*args);
    }
    return call;
}

std::size_t next_body_read(std::size_t filled, std::size_t declared) {
    constexpr std::size_t chunk = std::size_t{1} << 20;
    // With 3 MiB in and 10 MiB declared the next read is 3 MiB; with nothing in it is at most 1
    // MiB.
    const std::size_t most = std::max(filled, chunk);
    if (declared > filled) {
        return std::min(declared - filled, most);
    }
    // The declared bytes are in (or none were declared): a small read confirms the end.
    return declared ? 4096 : chunk;
}

std::string body_too_large_error(std::size_t limit) {
    return "the request body is larger than " + std::to_string(limit) + " bytes";
}

std::size_t export_body_limit(std::uint32_t width, std::uint32_t height) {
    // For 1920 x 1080 this is 7681 * 1080 = 8295480, and the total before the cap is 8295480 +
    // 1012 + 4096 = 8300588.
    const std::uint64_t rows = (std::uint64_t{width} * 4 + 1) * height;
    // 1/8192 is above 5/65535 + 12/(15 * 65535); 4096 covers the signature, IHDR, zlib's
    // header and checksum, IEND, the last partial block and chunk, and the place.
    const std::uint64_t most = rows + rows / 8192 + 4096;
    return static_cast<std::size_t>(std::min<std::uint64_t>(most, max_raw_body_bytes));
}

}  // namespace glimra::core
