// SPDX-License-Identifier: MIT
#include "platform/wayland/kwin_screenshot.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/limits.hpp"

namespace glimra::platform::wayland {

using core::CaptureError;

namespace {

constexpr const char* service = "org.kde.KWin";
constexpr const char* path = "/org/kde/KWin/ScreenShot2";
constexpr const char* interface = "org.kde.KWin.ScreenShot2";
// A 4K output takes KWin a frame or two; a hung compositor must not hang the capture.
constexpr int timeout_ms = 5000;

// QImage's formats that KWin hands out: the 32-bit ones, in memory order on little-endian.
enum class Order { Bgra, Rgba };
std::optional<Order> order_of(std::uint32_t qimage_format) {
    switch (qimage_format) {
        case 4:  // RGB32
        case 5:  // ARGB32
        case 6:  // ARGB32_Premultiplied
            return Order::Bgra;
        case 16:  // RGBX8888
        case 17:  // RGBA8888
        case 18:  // RGBA8888_Premultiplied
            return Order::Rgba;
        default:
            return std::nullopt;
    }
}

std::uint32_t result_u32(GVariant* results, const char* key) {
    std::uint32_t value = 0;
    if (!g_variant_lookup(results, key, "u", &value)) {
        // Some versions send ints.
        std::int32_t signed_value = 0;
        if (g_variant_lookup(results, key, "i", &signed_value) && signed_value > 0) {
            value = static_cast<std::uint32_t>(signed_value);
        }
    }
    return value;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// Everything written to `fd` until its writer closes it.
void read_all(int fd, std::vector<std::uint8_t>& into, std::size_t limit) {
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        if (into.size() + static_cast<std::size_t>(n) > limit) return;
        into.insert(into.end(), chunk, chunk + n);
    }
}

// One call of `method` with `args`, whose last (a handle) is the pipe's writing end, the
// first of the call's file descriptors; the pixels as RGBA.
std::expected<core::RgbaImage, CaptureError> call(GDBusConnection* bus, const char* method,
                                                  GVariant* args) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        g_variant_unref(g_variant_ref_sink(args));
        return std::unexpected(CaptureError::message(std::string("pipe: ") + strerror(errno)));
    }
    Fd reading{ends[0]};
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the end
    // KWin may write before it answers: read while the call is out.
    std::vector<std::uint8_t> bytes;
    const std::size_t limit = core::max_image_pixels * 4 + (1 << 16);
    std::thread reader([&] { read_all(reading.fd, bytes, limit); });
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, service, path, interface, method, args, G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms, fds, nullptr, nullptr, &error);
    // Our copy of the writing end goes, so the reader sees the end once KWin closes its own.
    g_clear_object(&fds);
    if (!reply) {
        // No pixels come: KWin closed its end with the refusal, or never had it.
        reader.join();
        g_dbus_error_strip_remote_error(error);
        return std::unexpected(CaptureError::message(error->message));
    }
    reader.join();
    g_autoptr(GVariant) results = g_variant_get_child_value(reply, 0);
    const std::uint32_t width = result_u32(results, "width");
    const std::uint32_t height = result_u32(results, "height");
    const std::uint32_t stride = result_u32(results, "stride");
    const auto order = order_of(result_u32(results, "format"));
    if (!order || width == 0 || height == 0 || stride < std::size_t{width} * 4 ||
        std::uint64_t{width} * height > core::max_image_pixels ||
        bytes.size() < std::size_t{stride} * height) {
        return std::unexpected(
            CaptureError::message("KWin's screenshot came in a form Glimra cannot read"));
    }
    core::RgbaImage image{width, height,
                          std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = bytes.data() + std::size_t{y} * stride;
        std::uint8_t* to = image.pixels.data() + std::size_t{y} * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
            const bool bgra = *order == Order::Bgra;
            to[0] = bgra ? from[2] : from[0];
            to[1] = from[1];
            to[2] = bgra ? from[0] : from[2];
            to[3] = 255;  // the screen is opaque
        }
    }
    return image;
}

GVariant* options() {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&b, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&b, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    return g_variant_builder_end(&b);
}

class KWinCopy final : public ScreenCopy {
public:
    explicit KWinCopy(GDBusConnection* bus) : m_bus(bus) {}
    ~KWinCopy() override { g_object_unref(m_bus); }

    std::expected<core::RgbaImage, CaptureError> copy(const OutputInfo& o, std::uint32_t left,
                                                      std::uint32_t top, std::uint32_t width,
                                                      std::uint32_t height) override {
        const bool whole = left == 0 && top == 0 && width == o.width && height == o.height;
        // An area is asked for in the layout's logical pixels; at scale 1 they are the
        // output's own, and KWin copies only the area.
        const bool unscaled =
            std::int64_t{o.logical_width} == o.width && std::int64_t{o.logical_height} == o.height;
        std::expected<core::RgbaImage, CaptureError> image;
        if (!whole && unscaled) {
            image = call(
                m_bus, "CaptureArea",
                g_variant_new("(iiuu@a{sv}h)", o.x + static_cast<std::int32_t>(left),
                              o.y + static_cast<std::int32_t>(top), width, height, options(), 0));
            if (image && image->width == width && image->height == height) return image;
            if (!image) return image;
            return std::unexpected(
                CaptureError::message("the screen copy changed size while it was taken"));
        }
        image =
            call(m_bus, "CaptureScreen", g_variant_new("(s@a{sv}h)", o.name.c_str(), options(), 0));
        if (!image) return image;
        if (image->width != o.width || image->height != o.height) {
            return std::unexpected(
                CaptureError::message("the screen copy changed size while it was taken"));
        }
        if (whole) return image;
        return crop(*image, left, top, width, height);
    }

private:
    GDBusConnection* m_bus;
};

}  // namespace

KWinScreenShot open_kwin_screenshot() {
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) return {};
    g_autoptr(GVariant) owned = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", service), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, nullptr);
    gboolean has_owner = FALSE;
    if (owned) g_variant_get(owned, "(b)", &has_owner);
    if (!has_owner) {
        g_object_unref(bus);
        return {};
    }
    auto probe =
        call(bus, "CaptureArea", g_variant_new("(iiuu@a{sv}h)", 0, 0, 1u, 1u, options(), 0));
    if (!probe) {
        g_object_unref(bus);
        return {nullptr, probe.error().text()};
    }
    return {std::make_unique<KWinCopy>(bus), {}};
}

}  // namespace glimra::platform::wayland
