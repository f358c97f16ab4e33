#pragma once
// The pointer, read from the server.
#include "platform/platform.hpp"
#include "platform/x11/x11_connection.hpp"

namespace glimra::platform::x11 {

class X11Input final : public Input {
public:
    explicit X11Input(X11Connection& connection) : m_connection(connection) {}

    std::expected<std::pair<double, double>, std::string> cursor_position() override;

private:
    X11Connection& m_connection;
};

}  // namespace glimra::platform::x11
