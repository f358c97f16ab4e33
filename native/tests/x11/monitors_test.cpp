// SPDX-License-Identifier: MIT
// Monitors as XRandR reports them, asked afresh on every call, in the session's two-monitor
// layout (LEFT 1280x1440+0+0, RIGHT 1280x1440+1280+0 on a 2560x1440 screen).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_input.hpp"
#include "platform/x11/x11_screen.hpp"
#include "x11_test_support.hpp"

namespace glimra::platform::x11 {
namespace {

using testing::monitor_id;

// Checks X11Screen's monitor queries and X11Input's pointer query against a live X server, using
// two connections. Tests change the layout or move the pointer on m_client, while m_screen asks
// over m_connection, so results have to travel through the server. Expected handles come from
// monitor_id, which interns the monitor's name, so a handle stays the same when RIGHT is removed
// and set again. Tests that alter RIGHT do so through RightMonitorLayout, whose destructor
// restores the session's layout for the next test.
class MonitorsTest : public ::testing::Test {
protected:
    testing::DisplayPtr m_client = testing::open_test_display();
    std::unique_ptr<X11Connection> m_connection = X11Connection::open().value();
    // Has to be declared after m_connection: members are initialised in this order, and m_screen
    // is built from the open connection.
    X11Screen m_screen{*m_connection};

    MonitorHandle left() { return {monitor_id(m_client.get(), "LEFT")}; }
    MonitorHandle right() { return {monitor_id(m_client.get(), "RIGHT")}; }
};

TEST_F(MonitorsTest, ListsBothMonitorsWithTheirGeometryInServerOrder) {
    auto list = m_screen.monitors();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<MonitorHandle>{left(), right()}));
    EXPECT_EQ(monitor_geometry(m_screen, left()).value(), (core::Rect{0, 0, 1280, 1440}));
    EXPECT_EQ(monitor_geometry(m_screen, right()).value(), (core::Rect{1280, 0, 1280, 1440}));
}

TEST_F(MonitorsTest, LookupFindsTheMonitorContainingThePoint) {
    struct Case {
        std::int32_t x, y;
        std::optional<const char*> monitor;  // nullopt: "Not found monitor"
    };
    // Points on both sides of each edge: a monitor covers its origin but not origin plus size.
    // RIGHT spans x from 1280 to 1280 + 1280 - 1 = 2559, so 1279 is still LEFT and 2560 is
    // outside.
    const Case cases[] = {
        {0, 0, "LEFT"},         {1279, 1439, "LEFT"},    {1280, 0, "RIGHT"},
        {2559, 1439, "RIGHT"},  {2560, 0, std::nullopt}, {0, 1440, std::nullopt},
        {-1, 10, std::nullopt}, {10, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        auto found = m_screen.monitor_at(c.x, c.y);
        if (c.monitor) {
            ASSERT_TRUE(found.has_value()) << found.error().display();
            EXPECT_EQ(found->id, monitor_id(m_client.get(), *c.monitor));
        } else {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(found.error().kind(), core::CaptureError::Kind::Message);
            EXPECT_EQ(found.error().display(), "Not found monitor");
        }
    }
}

// The same handle follows the monitor through a change made by another client, and a point
// in the gap the change opens belongs to no monitor.
TEST_F(MonitorsTest, AChangedLayoutIsSeenAtOnceThroughTheSameHandle) {
    const MonitorHandle handle = right();
    // A local of the test body, so it is destroyed before the fixture closes m_client, which its
    // destructor still needs to put RIGHT back.
    testing::RightMonitorLayout layout(m_client.get());
    layout.set(1280, 0, 1280, 720);
    EXPECT_EQ(monitor_geometry(m_screen, handle).value(), (core::Rect{1280, 0, 1280, 720}));
    // RIGHT now covers rows 0 to 719, so row 1000 is on the screen but in no monitor, while row
    // 700 still is.
    EXPECT_EQ(m_screen.monitor_at(1500, 1000).error().display(), "Not found monitor");
    EXPECT_EQ(m_screen.monitor_at(1500, 700).value(), handle);
}

TEST_F(MonitorsTest, AMonitorReachingPastTheScreenIsClippedToIt) {
    testing::RightMonitorLayout layout(m_client.get());
    layout.set(2000, 100, 1280, 1440);
    // The screen is 2560x1440, so 2560 - 2000 = 560 columns and 1440 - 100 = 1340 rows remain. The
    // point (2600, 200) is inside the rectangle as set but past the screen's right edge.
    EXPECT_EQ(monitor_geometry(m_screen, right()).value(), (core::Rect{2000, 100, 560, 1340}));
    EXPECT_EQ(m_screen.monitor_at(2600, 200).error().display(), "Not found monitor");
}

TEST_F(MonitorsTest, AVanishedMonitorGivesAnOsErrorOnEveryQuery) {
    const MonitorHandle handle = right();
    testing::RightMonitorLayout layout(m_client.get());
    layout.remove();
    EXPECT_EQ(m_screen.monitors().value(), std::vector<MonitorHandle>{left()});
    // The unary plus turns each lambda into a plain function pointer. Without it the four would
    // have different types and could not share one braced list.
    for (auto query : {+[](X11Screen&s, MonitorHandle m) { return s.monitor_x(m).error(); },
                       +[](X11Screen&s, MonitorHandle m) { return s.monitor_y(m).error(); },
                       +[](X11Screen&s, MonitorHandle m) { return s.monitor_width(m).error(); },
                       +[](X11Screen&s, MonitorHandle m) { return s.monitor_height(m).error(); }}) {
        const core::CaptureError error = query(m_screen, handle);
        // No Windows error code on X11.
        EXPECT_EQ(error.kind(), core::CaptureError::Kind::Message);
        EXPECT_EQ(error.display(), "Invalid monitor handle: the monitor is no longer connected");
    }
    EXPECT_EQ(platform::grab_monitor(m_screen, handle).error().display(),
              "Invalid monitor handle: the monitor is no longer connected");
}

TEST_F(MonitorsTest, CursorPositionIsThePointerInRootPixels) {
    X11Input input(*m_connection);
    for (auto [x, y] : {std::pair{1500, 700}, std::pair{0, 0}, std::pair{2559, 1439}}) {
        XWarpPointer(m_client.get(), None, DefaultRootWindow(m_client.get()), 0, 0, 0, 0, x, y);
        // Waits until the server has carried out the warp. The position is read over another
        // connection, whose request could otherwise be served first.
        XSync(m_client.get(), False);
        EXPECT_EQ(input.cursor_position().value(), (std::pair<double, double>{x, y}));
    }
}

}  // namespace
}  // namespace glimra::platform::x11
