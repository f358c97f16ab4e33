// SPDX-License-Identifier: MIT
#include "platform/x11/x11_platform.hpp"

#include "platform/system_clock.hpp"
#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_desktop.hpp"
#include "platform/x11/x11_input.hpp"
#include "platform/x11/x11_screen.hpp"

namespace glimra::platform::x11 {

namespace {

// Owns one X server connection and the services built on top of it. open() connects first and
// passes on the connection's error if that fails, so an instance exists only with a working
// connection. The screen and the input keep references to that connection, while the desktop
// service and the clock are built without it.
class X11PlatformImpl final : public X11Platform {
public:
    X11PlatformImpl(std::unique_ptr<X11Connection> connection,
                    std::vector<std::string> own_variables)
        : m_connection(std::move(connection)),
          m_screen(*m_connection),
          m_input(*m_connection),
          m_desktop(std::move(own_variables)) {}

    Platform services() override { return Platform{m_screen, m_input, m_desktop, m_clock}; }

private:
    // Declared first so it is closed last, after the screen has let go of its segments.
    std::unique_ptr<X11Connection> m_connection;
    X11Screen m_screen;
    X11Input m_input;
    X11Desktop m_desktop;
    SystemClock m_clock;
};

}  // namespace

std::expected<std::unique_ptr<X11Platform>, std::string> X11Platform::open(
    std::vector<std::string> own_variables) {
    auto connection = X11Connection::open();
    if (!connection) return std::unexpected(connection.error());
    // Moving the unique_ptr leaves the X11Connection at its address, so the references taken in
    // the constructor stay valid.
    return std::make_unique<X11PlatformImpl>(std::move(*connection), std::move(own_variables));
}

}  // namespace glimra::platform::x11
