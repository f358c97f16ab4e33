// SPDX-License-Identifier: MIT
// Any text a page can post to the bridge, and the decoding of the arguments that come out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/bridge_message.hpp"
#include "core/commands.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace glimra::core;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto call = parse_bridge_message(text);
    if (!call) return 0;
    (void)find_command(call->command);
    auto area = decode_scroll_area(call->args);
    // An error names keys and kinds, never the value: it stays short whatever came in.
    if (!area && area.error().size() > 200) std::abort();
    (void)raw_body(std::move(call->args));
    (void)next_body_read(size, size * 3);
    return 0;
}
