// SPDX-License-Identifier: MIT
#include "platform/x11/x11_screen.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <string>

#include "platform/x11/x11_pixels.hpp"
#include "platform/x11/x11_window_list.hpp"
#include "platform/x11/xft_dpi.hpp"

namespace glimra::platform::x11 {

namespace {

// X11 has no error code for a monitor that went away: the text says what happened.
CaptureError monitor_gone() {
    return CaptureError::message("Invalid monitor handle: the monitor is no longer connected");
}

// One field of the monitor's rectangle, or the lookup's error (g++ 12 has no transform()).
template <typename Field>
auto field(std::expected<core::Rect, CaptureError> rect, Field get)
    -> std::expected<decltype(get(*rect)), CaptureError> {
    if (!rect) return std::unexpected(rect.error());
    return get(*rect);
}

// For images from XGetImage, where XDestroyImage frees both the structure and its pixels. A
// segment's image belongs to its ShmImage and must not come here.
struct ImageFree {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

X11Screen::X11Screen(X11Connection& connection, Transfer transfer) : m_connection(connection) {
    auto lock = m_connection.lock();
    // CopyOnly settles the matter without asking the server. A true value is only a first answer:
    // segment() clears it for good once a segment cannot be made.
    m_use_shm = transfer == Transfer::Auto && XShmQueryExtension(m_connection.display());
}

X11Screen::~X11Screen() {
    auto lock = m_connection.lock();
    // Left to the member destructors, the segments would go after the lock has been released. The
    // flush then sends whatever requests Xlib still has buffered.
    for (auto& segment : m_segments) segment.reset();
    XFlush(m_connection.display());
}

std::expected<MonitorHandle, CaptureError> X11Screen::monitor_at(std::int32_t x, std::int32_t y) {
    auto lock = m_connection.lock();
    for (const MonitorRect& m : query_monitors(m_connection.display(), m_connection.root())) {
        // Where monitors overlap, as mirrored ones do, the first in the server's order wins. A
        // point in a gap between monitors finds none.
        if (contains(m.rect, x, y)) return MonitorHandle{m.id};
    }
    return std::unexpected(CaptureError::message("Not found monitor"));
}

std::expected<std::vector<MonitorHandle>, CaptureError> X11Screen::monitors() {
    auto lock = m_connection.lock();
    std::vector<MonitorHandle> out;
    for (const MonitorRect& m : query_monitors(m_connection.display(), m_connection.root())) {
        out.push_back(MonitorHandle{m.id});
    }
    return out;
}

// Looks the id up in a fresh list, so a handle kept by a caller follows its monitor to a new place
// or size and fails once the monitor is gone. Each of the four getters below makes its own query,
// so values read one after another can come from different layouts.
std::expected<core::Rect, CaptureError> X11Screen::find(MonitorHandle handle) {
    auto lock = m_connection.lock();
    for (const MonitorRect& m : query_monitors(m_connection.display(), m_connection.root())) {
        if (m.id == handle.id) return m.rect;
    }
    return std::unexpected(monitor_gone());
}

std::expected<std::int32_t, CaptureError> X11Screen::monitor_x(MonitorHandle m) {
    return field(find(m), [](const core::Rect& r) { return r.x; });
}

std::expected<std::int32_t, CaptureError> X11Screen::monitor_y(MonitorHandle m) {
    return field(find(m), [](const core::Rect& r) { return r.y; });
}

std::expected<std::uint32_t, CaptureError> X11Screen::monitor_width(MonitorHandle m) {
    return field(find(m), [](const core::Rect& r) { return r.width; });
}

std::expected<std::uint32_t, CaptureError> X11Screen::monitor_height(MonitorHandle m) {
    return field(find(m), [](const core::Rect& r) { return r.height; });
}

// X11 has one scale for the whole desktop, so the monitor does not matter.
float X11Screen::monitor_scale(MonitorHandle) {
    auto lock = m_connection.lock();
    return scale_from_resources(read_resource_manager(m_connection.display(), m_connection.root()));
}

std::expected<core::RgbaImage, CaptureError> X11Screen::grab_desktop(std::int32_t x, std::int32_t y,
                                                                     std::uint32_t width,
                                                                     std::uint32_t height) {
    // This value is what an empty grab returns, since grab_into then succeeds without calling the
    // lambda. Otherwise the converted image replaces it.
    core::RgbaImage out{width, height, {}};
    auto done =
        grab_into(x, y, width, height, [&](XImage& image) -> std::expected<void, CaptureError> {
            auto rgba = rgba_from_ximage(image);
            if (!rgba) return std::unexpected(rgba.error());
            out = std::move(*rgba);
            return {};
        });
    if (!done) return std::unexpected(done.error());
    return out;
}

std::expected<void, CaptureError> X11Screen::grab_desktop_bgrx(std::int32_t x, std::int32_t y,
                                                               std::uint32_t width,
                                                               std::uint32_t height,
                                                               std::span<std::uint8_t> out) {
    return grab_into(x, y, width, height,
                     [&](XImage& image) { return bgrx_from_ximage(image, out); });
}

// The common path of the three grabs: check the size, take the lock, check the area, then fetch by
// segment or by copy. The lock is held until `use` returns, which keeps another grab from
// overwriting the segment while its pixels are being read.
std::expected<void, CaptureError> X11Screen::grab_into(std::int32_t x, std::int32_t y,
                                                       std::uint32_t width, std::uint32_t height,
                                                       const ImageUse& use) {
    auto bytes = core::grab_byte_count(width, height);
    if (!bytes) return std::unexpected(bytes.error());
    // An empty area succeeds wherever it lies, without a request to the server or a call to `use`.
    if (width == 0 || height == 0) return {};

    auto lock = m_connection.lock();
    // The server would answer BadMatch; saying where the area lies is more use to a reader.
    const RootSize root = query_root_size(m_connection.display(), m_connection.root());
    // The sign is tested first, so the casts keep the value, and the 64-bit sums cannot wrap. On a
    // root 1920 wide, x = 1820 with width 100 just fits, and x = 1821 is refused.
    if (x < 0 || y < 0 || std::uint64_t{static_cast<std::uint32_t>(x)} + width > root.width ||
        std::uint64_t{static_cast<std::uint32_t>(y)} + height > root.height) {
        return std::unexpected(CaptureError::message(
            "Get RGBA data failed: the area (" + std::to_string(x) + ", " + std::to_string(y) +
            ", " + std::to_string(width) + ", " + std::to_string(height) +
            ") lies outside the screen (" + std::to_string(root.width) + ", " +
            std::to_string(root.height) + ")"));
    }
    // Only a missing segment leads to the copying path. If grab_shm itself fails, its error goes
    // to the caller and no second attempt is made.
    if (ShmImage* shm = segment(width, height)) return grab_shm(*shm, x, y, use);
    return grab_copy(x, y, width, height, use);
}

bool X11Screen::uses_shm() {
    // segment() can clear the flag during a grab on another thread, so reading it takes the lock
    // as well.
    auto lock = m_connection.lock();
    return m_use_shm;
}

// On success the segment returned is in the front slot, and grab_frame relies on that to recognise
// it. A segment whose size differs is not cut down for a smaller area; a new one is made.
ShmImage* X11Screen::segment(unsigned width, unsigned height) {
    if (!m_use_shm) return nullptr;
    ShmImage* found = nullptr;
    for (auto& slot : m_segments) {
        if (slot && !slot->held() && slot->width() == width && slot->height() == height) {
            // The swap keeps the order by last use, so the back slot is the first candidate for
            // replacement. If the match is already in front, nothing changes.
            std::swap(slot, m_segments.front());
            found = m_segments.front().get();
            break;
        }
    }
    if (found) {
        // A spare of the same size (a frame held one while the next grab was made) goes, so
        // the captures after it keep one segment, not two.
        auto& other = m_segments.back();
        if (other && !other->held() && other->width() == width && other->height() == height) {
            other.reset();
        }
        return found;
    }
    // The slot to make it in: a free one, else the least recent one no frame holds.
    auto* free_slot =
        std::find_if(m_segments.begin(), m_segments.end(), [](const auto& slot) { return !slot; });
    if (free_slot == m_segments.end()) {
        // Searches from the back for the least recent slot. base() points one past the slot found:
        // a match in slot 1 gives end(), and the decrement below brings it back to 1. No match
        // gives begin(), which must be caught before that decrement.
        free_slot = std::find_if(m_segments.rbegin(), m_segments.rend(), [](const auto& slot) {
                        return !slot->held();
                    }).base();
        if (free_slot == m_segments.begin()) return nullptr;  // every one holds a frame
        --free_slot;
    }
    free_slot->reset();  // freed before the new one is made
    auto made = ShmImage::create(m_connection, width, height);
    // The slot emptied above stays empty, and from now on the first check of this function sends
    // grabs to XGetImage.
    if (!made) {
        // Typically a remote server: it cannot reach our memory, now or later.
        m_use_shm = false;
        return nullptr;
    }
    *free_slot = std::move(*made);
    // The new segment moves to the front, and what was there takes over the freed slot.
    std::swap(*free_slot, m_segments.front());
    return m_segments.front().get();
}

std::expected<core::BgrxFrame, CaptureError> X11Screen::grab_frame(std::int32_t x, std::int32_t y,
                                                                   std::uint32_t width,
                                                                   std::uint32_t height,
                                                                   core::BufferPool& pool) {
    std::shared_ptr<const std::uint8_t> rows;
    // Stays -1 when the pixels do not lie in a shared segment. After an empty grab `rows` is null
    // as well.
    std::int64_t shared_id = -1;
    auto done =
        grab_into(x, y, width, height, [&](XImage& image) -> std::expected<void, CaptureError> {
            // Only the segment's own rows, laid out as the frame's, can be the frame.
            if (m_segments.front() && &image == &m_segments.front()->image() && is_bgrx(image) &&
                image.bytes_per_line == image.width * 4) {
                // Sharing ownership of the rows is what marks the segment as held, so segment()
                // passes it over while the frame lives. The frame carries no stride, hence the
                // demand for unpadded rows above.
                rows = m_segments.front()->rows();
                shared_id = m_segments.front()->shmid();
                return {};
            }
            // XGetImage's copy, or a layout to convert: the rows go into a buffer of the pool.
            auto buffer = pool.take(std::size_t{width} * height * 4);
            auto copied = bgrx_from_ximage(image, *buffer);
            if (!copied) return std::unexpected(copied.error());
            // Taken before `buffer` is moved from. The pointer built from it shares ownership of
            // the whole buffer but points at its first byte, so the pixels live as long as a copy
            // of the frame does.
            const std::uint8_t* top = buffer->data();
            rows = std::shared_ptr<const std::uint8_t>(std::move(buffer), top);
            return {};
        });
    if (!done) return std::unexpected(done.error());
    return core::BgrxFrame{std::move(rows), width, height, shared_id};
}

std::expected<void, CaptureError> X11Screen::grab_shm(ShmImage& shm, int x, int y,
                                                      const ImageUse& use) {
    // Drops an error left by an earlier request, so that what take_error returns below belongs to
    // this grab.
    m_connection.clear_error();
    // A round trip: any error has arrived when it returns.
    const Bool ok =
        XShmGetImage(m_connection.display(), m_connection.root(), &shm.image(), x, y, AllPlanes);
    const auto error = m_connection.take_error();
    if (!ok || error) {
        return std::unexpected(CaptureError::message(
            "Get RGBA data failed: " +
            (error ? m_connection.error_text(*error) : std::string("XShmGetImage failed"))));
    }
    // `use` reads the segment in place, and the next grab may write over it, so pixels needed
    // longer must be copied or the segment held.
    return use(shm.image());
}

std::expected<void, CaptureError> X11Screen::grab_copy(int x, int y, unsigned width,
                                                       unsigned height, const ImageUse& use) {
    // Same order as in grab_shm: clear, request, then take the error. XGetImage waits for the
    // reply, so a failure is known by then.
    m_connection.clear_error();
    std::unique_ptr<XImage, ImageFree> image(XGetImage(m_connection.display(), m_connection.root(),
                                                       x, y, width, height, AllPlanes, ZPixmap));
    const auto error = m_connection.take_error();
    if (!image || error) {
        return std::unexpected(CaptureError::message(
            "Get RGBA data failed: " +
            (error ? m_connection.error_text(*error) : std::string("XGetImage failed"))));
    }
    // The image is destroyed on return, so `use` must not keep pointers into it. This is why
    // grab_frame copies such rows into a pool buffer.
    return use(*image);
}

std::vector<core::ScreenWindow> X11Screen::windows() {
    return list_windows(m_connection);
}

}  // namespace glimra::platform::x11
