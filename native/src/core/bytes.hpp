// SPDX-License-Identifier: MIT
#pragma once
// An immutable byte buffer shared between its holder and readers; replacing it never
// disturbs a reader that still holds the old one.
#include <cstdint>
#include <memory>
#include <vector>

namespace glimra::core {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

inline SharedBytes share_bytes(std::vector<std::uint8_t> bytes) {
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

inline bool is_empty(const SharedBytes& bytes) {
    return !bytes || bytes->empty();
}

}  // namespace glimra::core
