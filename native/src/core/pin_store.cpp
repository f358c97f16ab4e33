// SPDX-License-Identifier: MIT
#include "core/pin_store.hpp"

#include <utility>

namespace glimra::core {

std::string pin_label(std::uint32_t number) {
    return "pin-" + std::to_string(number);
}

std::uint32_t PinStore::add(PinnedImage pin) {
    std::lock_guard lock(m_mutex);
    const std::uint32_t number = m_next++;
    m_pins.emplace(number, std::move(pin));
    return number;
}

std::optional<PinnedImage> PinStore::find(std::uint32_t number) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_pins.find(number);
    if (it == m_pins.end()) return std::nullopt;
    return it->second;
}

SharedBytes PinStore::png(std::uint32_t number) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_pins.find(number);
    return it == m_pins.end() ? SharedBytes{} : it->second.png;
}

bool PinStore::set_zoom(std::uint32_t number, std::size_t zoom) {
    std::lock_guard lock(m_mutex);
    const auto it = m_pins.find(number);
    if (it == m_pins.end()) return false;
    it->second.zoom = zoom;
    return true;
}

bool PinStore::remove(std::uint32_t number) {
    SharedBytes gone;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pins.find(number);
        if (it == m_pins.end()) return false;
        gone = std::move(it->second.png);
        m_pins.erase(it);
    }
    return true;
}

std::vector<std::uint32_t> PinStore::numbers() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::uint32_t> out;
    for (const auto& [number, pin] : m_pins) out.push_back(number);
    return out;
}

}  // namespace glimra::core
