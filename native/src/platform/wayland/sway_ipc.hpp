// SPDX-License-Identifier: MIT
#pragma once
// sway's IPC through its own client, swaymsg, which finds the compositor by $SWAYSOCK. This is
// how the scrolling capture moves the pointer and scrolls there: Debian packages none of the
// wlroots protocol files a client would need to make a virtual pointer of its own.
#include <expected>
#include <string>
#include <vector>

namespace glimra::platform::wayland {

class SwayIpc {
public:
    // `swaymsg` is the client's full path.
    explicit SwayIpc(std::string swaymsg) : m_swaymsg(std::move(swaymsg)) {}

    // Runs one or more commands (`;` between them); what swaymsg printed, or why it failed.
    std::expected<std::string, std::string> command(const std::string& commands) const;
    // A query such as "get_tree": its raw JSON.
    std::expected<std::string, std::string> query(const std::string& type) const;

private:
    std::expected<std::string, std::string> run(const std::vector<std::string>& args) const;

    std::string m_swaymsg;
};

}  // namespace glimra::platform::wayland
