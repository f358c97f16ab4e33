// SPDX-License-Identifier: MIT
#include "core/commands.hpp"

#include <limits>

namespace glimra::core {

// Matches command names against the fixed table and turns the body a page sent into typed
// arguments or an error text. decode_scroll_area gets its object from arg_object, then calls
// u32_arg for each key, which finds the value through arg_value; the first failure goes up
// unchanged as the result. The pointers handed along point into the caller's body, so that body
// must outlive them and stay unmodified meanwhile.
const CommandRoute* find_command(std::string_view name) {
    for (const CommandRoute& entry : command_table) {
        // Narrow by length first; most names differ there.
        if (entry.name.size() == name.size() && entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string unknown_command_error(std::string_view name) {
    return "unknown command `" + std::string(name) + "`";
}

std::expected<std::vector<std::uint8_t>, std::string> raw_body(Body body) {
    // The body is this function's own copy or was moved in, so its bytes can be moved out without
    // another copy.
    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&body)) {
        return std::move(*bytes);
    }
    return std::unexpected("expected raw PNG bytes");
}

std::string arg_error(std::string_view command, std::string_view what) {
    return "invalid arguments for command `" + std::string(command) + "`: " + std::string(what);
}

namespace {

constexpr std::string_view scroll_command = "start_scroll_capture";

// Words for a value u32_arg has already refused, which is why an unsigned integer here must be
// above 4294967295. The parser stores whole numbers without a minus sign as unsigned, so -1 takes
// the other branch.
std::string value_kind(const Json& value) {
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? "an integer beyond 32 bits" : "a negative integer";
    }
    if (value.is_number_float()) return "a number with a fraction";
    return std::string("a value of type ") + value.type_name();
}

}  // namespace

std::expected<const Json*, std::string> arg_value(std::string_view command, const Json& object,
                                                  const char* key) {
    const auto it = object.find(key);
    // A key that is present with null passes here; u32_arg then refuses it by its type.
    if (it == object.end()) {
        return std::unexpected(arg_error(command, std::string("missing key `") + key + "`"));
    }
    return &*it;
}

std::string arg_kind_error(std::string_view command, const char* key, std::string_view wanted,
                           const Json& value) {
    // Only the kind of value is named: the value itself is page input of any size.
    return arg_error(command, std::string("key `") + key + "` must be " + std::string(wanted) +
                                  ", got " + value_kind(value));
}

std::expected<const Json*, std::string> arg_object(std::string_view command, const Body& body) {
    const Json* object = std::get_if<Json>(&body);
    // A raw byte body gives a null pointer, a JSON array or string a non-object: both end in the
    // same error.
    if (!object || !object->is_object()) {
        return std::unexpected(arg_error(command, "expected a JSON object"));
    }
    return object;
}

std::expected<std::uint32_t, std::string> u32_arg(std::string_view command, const Json& object,
                                                  const char* key) {
    const auto found = arg_value(command, object, key);
    if (!found) {
        return std::unexpected(found.error());
    }
    const Json* it = *found;
    const auto bad = [&] {
        return std::unexpected(arg_kind_error(command, key, "an unsigned 32-bit integer", *it));
    };
    // JSON.stringify writes whole numbers without a fraction, so only integers are accepted.
    if (it->is_number_unsigned()) {
        // Read at 64 bits so that the range check sees the whole value: 4294967296 cast straight
        // to 32 bits would pass as 0.
        const auto v = it->get<std::uint64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max()) {
            return bad();
        }
        return static_cast<std::uint32_t>(v);
    }
    return bad();
}

std::expected<ScrollArea, std::string> decode_scroll_area(const Body& body) {
    const auto checked = arg_object(scroll_command, body);
    if (!checked) {
        return std::unexpected(checked.error());
    }
    const Json* object = *checked;
    ScrollArea area;
    // Keys are checked in this order and the first bad one ends the decoding. Other keys are
    // ignored, and zero is accepted for all four.
    for (auto [key, field] : {std::pair{"x", &area.x}, std::pair{"y", &area.y},
                              std::pair{"width", &area.width}, std::pair{"height", &area.height}}) {
        auto value = u32_arg(scroll_command, *object, key);
        if (!value) {
            return std::unexpected(value.error());
        }
        *field = *value;
    }
    return area;
}

}  // namespace glimra::core
