// SPDX-License-Identifier: MIT
#include "platform/fake/fake_scroll_page.hpp"

#include <algorithm>
#include <cstring>

#include "platform/fake/fake_platform.hpp"

namespace glimra::platform::fake {

namespace {

// Turns input events and virtual time into a scroll offset, and paints the matching slice of a
// tall image onto a grabbed picture. Input changes a stored row count, while the user's scrolling
// is worked out from the clock whenever the offset is needed. Both offset() and paint() go through
// offset_locked(), so they follow the same rule. on_input(), offset() and paint() take the mutex;
// scroll_by() and offset_locked() expect it to be held already.
bool inside(const core::Rect& r, std::pair<double, double> p) {
    return p.first >= r.x && p.second >= r.y && p.first < double(r.x) + r.width &&
           p.second < double(r.y) + r.height;
}

}  // namespace

// Content of 1000 rows in a 300-row view gives 700. Content shorter than the view gives 0, which
// keeps the range valid for the clamps that use it.
std::int32_t FakeScrollPage::max_offset() const {
    const auto content = std::int64_t{m_config.content.height};
    return static_cast<std::int32_t>(std::max<std::int64_t>(content - m_config.view.height, 0));
}

void FakeScrollPage::scroll_by(std::int64_t rows) {
    // Rows past either end are forgotten: at 690 of 700, scrolling by 30 stops at 700, and 30 back
    // lands on 670.
    m_scrolled = std::clamp<std::int64_t>(m_scrolled + rows, 0, max_offset());
    // Counts scrolls that hit an end as well, so a garbling page changes even when its offset
    // doesn't.
    if (m_config.garbles) ++m_generation;
}

void FakeScrollPage::on_input(const InputEvent& event,
                              std::optional<std::pair<double, double>> pointer) {
    std::lock_guard lock(m_mutex);
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::Wheel:
            // Like a real desktop, the wheel goes to whatever is under the pointer.
            if (m_config.obeys_wheel && pointer && inside(m_config.view, *pointer)) {
                scroll_by(std::int64_t{event.amount} * m_config.rows_per_notch);
            }
            break;
        case Kind::PostedWheel:
            // Matched by window alone; the pointer may be anywhere.
            if (m_config.obeys_posted_wheel && event.window == m_config.window) {
                scroll_by(std::int64_t{event.amount} * m_config.rows_per_notch);
            }
            break;
        case Kind::Key:
            if (m_config.obeys_keys) scroll_by(std::int64_t{event.amount} * m_config.rows_per_key);
            break;
        default:
            break;
    }
}

std::int32_t FakeScrollPage::offset_locked() {
    std::int64_t by_user = 0;
    const auto now = m_clock.slept();
    // The period check also keeps the division below from dividing by zero. The quotient is a
    // whole count: from 100 ms, every 50 ms, at 220 ms gives 120 / 50 = 2 steps, so 6 rows if
    // user_rows is 3.
    if (m_config.user_period.count() > 0 && now >= m_config.user_from) {
        by_user =
            std::int64_t{m_config.user_rows} * ((now - m_config.user_from) / m_config.user_period);
    }
    // Clamped again because m_scrolled is within range by itself but the sum may not be.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(m_scrolled + by_user, 0, max_offset()));
}

std::int32_t FakeScrollPage::offset() {
    std::lock_guard lock(m_mutex);
    return offset_locked();
}

void FakeScrollPage::paint(core::RgbaImage& image, std::int32_t origin_x, std::int32_t origin_y) {
    std::lock_guard lock(m_mutex);
    const auto& content = m_config.content;
    const auto& view = m_config.view;
    const std::int64_t top = offset_locked();
    // The part of the viewport that falls inside `image`, in the image's coordinates.
    const std::int64_t left = std::max<std::int64_t>(view.x, origin_x);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{view.x} + view.width,
                                                      std::int64_t{origin_x} + image.width);
    const std::int64_t first = std::max<std::int64_t>(view.y, origin_y);
    // The third bound ends painting at the last content row, so a page shorter than its view
    // leaves the desktop visible below it.
    const std::int64_t last = std::min<std::int64_t>({std::int64_t{view.y} + view.height,
                                                      std::int64_t{origin_y} + image.height,
                                                      std::int64_t{view.y} + content.height - top});
    // A negative width would become a huge size in memcpy. Rows need no such check, as the loop
    // doesn't run when first >= last.
    if (left >= right) return;
    for (std::int64_t y = first; y < last; ++y) {
        const std::int64_t row = y - view.y;
        auto* dst = image.pixels.data() +
                    (std::size_t(y - origin_y) * image.width + std::size_t(left - origin_x)) * 4;
        // Reads from the content at the viewport's column, so the content must be at least as wide
        // as the view.
        const auto* src = content.pixels.data() +
                          (std::size_t(top + row) * content.width + std::size_t(left - view.x)) * 4;
        std::memcpy(dst, src, std::size_t(right - left) * 4);
        if (m_generation == 0) continue;
        for (std::int64_t x = 0; x < right - left; ++x) {
            // Alters only the first byte of each pixel, by an amount that depends on scroll count,
            // row and column: generation 1, row 2, x 3 gives 97 + 62 + 3 = 162.
            dst[x * 4] ^= static_cast<std::uint8_t>(m_generation * 97 + row * 31 + x);
        }
    }
}

}  // namespace glimra::platform::fake
