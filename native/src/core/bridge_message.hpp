// SPDX-License-Identifier: MIT
#pragma once
// What arrives from a page before any command sees it: the JSON message and raw-body sizes.
// Both come from page input, so nothing here trusts a depth or a declared length.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "core/limits.hpp"

#include "core/commands.hpp"

namespace glimra::core {

struct BridgeCall {
    std::string command;
    Json args;  // an empty object when the page sent none
};

// The bridge script's message, {"cmd": name, "args": value}. Text nested deeper than
// max_json_depth is refused before it is parsed.
std::expected<BridgeCall, std::string> parse_bridge_message(std::string_view text);

// True when no array or object in `text` opens more than `limit` levels deep.
bool json_depth_within(std::string_view text, std::size_t limit);

// How many bytes to ask for next while reading a raw body: what the page declared when
// that is all that is missing, but never more than has already arrived plus one chunk, so
// a declared length that lies costs at most twice the bytes that came.
std::size_t next_body_read(std::size_t filled, std::size_t declared);

// Said when a body grows, or is declared, beyond `limit` bytes.
std::string body_too_large_error(std::size_t limit = max_raw_body_bytes);

// The largest body a page's export of a `width` x `height` monitor can be: the page writes
// stored (uncompressed) PNG of RGBA rows, a filter byte each, 5 bytes per 65535 of deflate
// blocks and 12 per chunk of 15 blocks, plus a pin's 8-byte place; never beyond
// max_raw_body_bytes.
std::size_t export_body_limit(std::uint32_t width, std::uint32_t height);

}  // namespace glimra::core
