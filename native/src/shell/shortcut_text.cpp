// SPDX-License-Identifier: MIT
#include "shell/shell.hpp"

namespace glimra::shell {

// Builds a shortcut's label: the modifiers that are set, in the fixed order Ctrl, Super, Alt,
// Shift, then the key, so Shift and Ctrl with "a" give "Ctrl+Shift+A".
std::string Shortcut::text() const {
    std::string out;
    if (modifiers & Ctrl) out += "Ctrl+";
    if (modifiers & Super) out += "Super+";
    if (modifiers & Alt) out += "Alt+";
    if (modifiers & Shift) out += "Shift+";
    if (key == "Print") return out + "PrtScn";
    if (key == "Escape") return out + "Esc";
    if (key.size() == 1) {
        out += static_cast<char>(key[0] >= 'a' && key[0] <= 'z' ? key[0] - 'a' + 'A' : key[0]);
        return out;
    }
    return out + key;
}

}  // namespace glimra::shell
