// SPDX-License-Identifier: MIT
// The tray's icons: loaded from the embedded icon set and turned into StatusNotifierItem
// pixmaps.
#include <array>
#include <cstdint>

#include "shell/gtk/app_pages.hpp"
#include "shell/gtk/tray_support.hpp"

// Made by glib-compile-resources from the icon set and pages. Naming it links the resource
// bundle (and its registering constructor) in even when nothing else uses it.
extern "C" GResource* glimra_get_resource(void);

namespace glimra::shell::gtk::tray_detail {

namespace {

// 32 px for panels, 128 px for hosts that draw larger icons.
constexpr std::array<std::string_view, 2> tray_icon_files = {icon_files[0], icon_files[1]};

// Pixbuf rows (RGB or RGBA, padded) to packed ARGB32 in network byte order.
GVariant* argb_pixmap(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* out = argb.data();
    for (int y = 0; y < height; ++y) {
        const guint8* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x, in += channels, out += 4) {
            out[0] = has_alpha ? in[3] : 255;
            out[1] = in[0];
            out[2] = in[1];
            out[3] = in[2];
        }
    }
    GVariant* bytes =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), sizeof(guint8));
    return g_variant_new("(ii@ay)", width, height, bytes);
}

}  // namespace

std::expected<IconSet, std::string> load_icon_set() {
    if (glimra_get_resource() == nullptr) {
        return std::unexpected("the embedded icon set is missing");
    }
    IconSet icons;
    for (const std::string_view file : tray_icon_files) {
        const std::string path = icon_resource(file);
        g_autoptr(GError) error = nullptr;
        GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_resource(path.c_str(), &error));
        if (!pixbuf) {
            return std::unexpected("tray icon " + path + ": " + error->message);
        }
        icons.sizes.push_back(std::move(pixbuf));
    }
    return icons;
}

GVariantPtr icon_pixmaps(const IconSet& icons) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& pixbuf : icons.sizes) {
        g_variant_builder_add_value(&builder, argb_pixmap(pixbuf.get()));
    }
    return GVariantPtr(g_variant_ref_sink(g_variant_builder_end(&builder)));
}

}  // namespace glimra::shell::gtk::tray_detail
