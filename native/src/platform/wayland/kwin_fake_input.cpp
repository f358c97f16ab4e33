// SPDX-License-Identifier: MIT
#include "platform/wayland/kwin_fake_input.hpp"

#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

#include "fake-input-client-protocol.h"

namespace glimra::platform::wayland {

namespace {

// One wheel notch as KWin counts a mouse's: 15 degrees.
constexpr double notch = 15.0;

// Runs during the first round trip in open, once per global the compositor announces. `data` is
// the address of m_input, which stays null when no global matches.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
    auto** input = static_cast<org_kde_kwin_fake_input**>(data);
    // Version 4 is the first with the keyboard request that key sends. The bind asks for 4 even
    // when more is offered.
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        *input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

// libwayland needs a handler in this slot even though a removal changes nothing here.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}

// libwayland keeps the pointer, not a copy, so the table must outlive the registry.
constexpr wl_registry_listener registry_listener{on_global, on_global_remove};

}  // namespace

std::expected<std::unique_ptr<KWinFakeInput>, std::string> KWinFakeInput::open(
    const std::string& application, const std::string& reason) {
    // An early return below destroys a half-opened object; the destructor skips what is still
    // null.
    std::unique_ptr<KWinFakeInput> self(new KWinFakeInput);
    self->m_display = wl_display_connect(nullptr);
    if (!self->m_display) return std::unexpected("cannot connect to the Wayland compositor");
    self->m_registry = wl_display_get_registry(self->m_display);
    wl_registry_add_listener(self->m_registry, &registry_listener, &self->m_input);
    // Waits until the globals have been announced, which is what fills m_input.
    if (wl_display_roundtrip(self->m_display) < 0 || !self->m_input) {
        return std::unexpected("the compositor offers no KWin fake input");
    }
    // Has to come before any input request. It has no reply event; the round trip only waits until
    // the compositor has handled it.
    org_kde_kwin_fake_input_authenticate(self->m_input, application.c_str(), reason.c_str());
    wl_display_roundtrip(self->m_display);
    return self;
}

// The proxies go before the connection they belong to.
KWinFakeInput::~KWinFakeInput() {
    if (m_input) org_kde_kwin_fake_input_destroy(m_input);
    if (m_registry) wl_registry_destroy(m_registry);
    if (m_display) wl_display_disconnect(m_display);
}

void KWinFakeInput::move_to(double x, double y) {
    // The lock keeps a request and its flush together when several threads send input.
    std::scoped_lock hold(m_lock);
    org_kde_kwin_fake_input_pointer_motion_absolute(m_input, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    wl_display_flush(m_display);
}

void KWinFakeInput::button(std::uint32_t linux_button, bool pressed) {
    std::scoped_lock hold(m_lock);
    org_kde_kwin_fake_input_button(
        m_input, linux_button,
        pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_flush(m_display);
}

void KWinFakeInput::wheel(std::int32_t notches) {
    std::scoped_lock hold(m_lock);
    // One event per notch: -3 sends three of -15, 0 sends none. Positive values scroll down.
    for (std::int32_t i = 0; i < std::abs(notches); ++i) {
        org_kde_kwin_fake_input_axis(m_input, WL_POINTER_AXIS_VERTICAL_SCROLL,
                                     wl_fixed_from_double(notches > 0 ? notch : -notch));
    }
    wl_display_flush(m_display);
}

void KWinFakeInput::key(std::uint32_t linux_key, bool pressed) {
    std::scoped_lock hold(m_lock);
    org_kde_kwin_fake_input_keyboard_key(
        m_input, linux_key,
        pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_flush(m_display);
}

// Unlike the flush in the other calls, this blocks until the compositor has handled the requests
// sent before it.
void KWinFakeInput::sync() {
    std::scoped_lock hold(m_lock);
    wl_display_roundtrip(m_display);
}

}  // namespace glimra::platform::wayland
