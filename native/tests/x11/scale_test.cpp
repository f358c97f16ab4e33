// SPDX-License-Identifier: MIT
// The scale follows Xft.dpi as it is on the root window now, without reopening anything.
// gtest first: Xlib's None and Bool macros break its headers.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "platform/x11/x11_connection.hpp"
#include "platform/x11/x11_screen.hpp"
#include "platform/x11/xft_dpi.hpp"
#include "x11_test_support.hpp"

// Checks how the scale is derived from the resource text on the root window, first with the
// xft_dpi parser alone and then through X11Screen::monitor_scale on a live server. ScaleTest
// writes the property over m_client while m_screen reads it over m_connection, and TearDown
// deletes it so that a later test does not inherit it. The last test has xrdb make the change,
// passing on this process's environment so that the child finds the same display.
extern char** environ;

namespace glimra::platform::x11 {
namespace {

TEST(XftDpi, ReadsTheLastXftDpiEntryOfAResourceText) {
    struct Case {
        const char* text;
        std::optional<double> dpi;
    };
    // The last matching entry decides even when it is unusable: 192 followed by "lots" gives
    // nothing, not 192. Names must match whole and in case, a leading "!" makes the line a
    // comment, and the value has to be a finite number above zero with nothing but blanks around
    // it.
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"  Xft.dpi :  96.5  \n", 96.5},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
        {"Xft.dpi:\t192\nXft.dpi:\tlots\n", std::nullopt},
        {"! Xft.dpi: 144\n", std::nullopt},
        {"Xft.dpix:\t144\n*dpi:\t144\nxft.dpi:\t144\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xft.dpi:\t144dpi\n", std::nullopt},
        {"Xft.dpi:\t\n", std::nullopt},
        {"Xft.dpi:\tinf\n", std::nullopt},
        {"Xft.dpi:\t144", 144},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(xft_dpi(c.text), c.dpi);
    }
}

class ScaleTest : public ::testing::Test {
protected:
    void TearDown() override {
        XDeleteProperty(m_client.get(), root(), XA_RESOURCE_MANAGER);
        XSync(m_client.get(), False);
    }
    Window root() { return DefaultRootWindow(m_client.get()); }
    void set_resources(const std::string& text) {
        XChangeProperty(m_client.get(), root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        // Returns once the server has applied the change, so a read on the other connection cannot
        // overtake it.
        XSync(m_client.get(), False);
    }
    float scale() { return m_screen.monitor_scale(m_screen.monitor_at(10, 10).value()); }

    testing::DisplayPtr m_client = testing::open_test_display();
    std::unique_ptr<X11Connection> m_connection = X11Connection::open().value();
    X11Screen m_screen{*m_connection};
};

TEST_F(ScaleTest, FollowsTheRootsResourcesOnEveryCall) {
    struct Case {
        std::optional<std::string> resources;  // nullopt: no property at all
        float scale;
    };
    // The scale is the dpi divided by 96, so 144 gives 1.5 and 120 gives 1.25. A missing property
    // or an unusable value gives 1.0, and having no property right after 192 shows that the
    // earlier 2.0 is not kept.
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 1.5f},     {"Xft.dpi:\t120\n", 1.25f},
        {"Xft.dpi:\t192\n", 2.0f},     {std::nullopt, 1.0f},
        {"Xft.antialias:\t1\n", 1.0f}, {"Xft.dpi:\tbig\n", 1.0f},
        {"Xft.dpi:\t96\n", 1.0f},      {"Xft.dpi:\t170.666\n", static_cast<float>(170.666 / 96.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources.value_or("(none)"));
        if (c.resources) {
            set_resources(*c.resources);
        } else {
            XDeleteProperty(m_client.get(), root(), XA_RESOURCE_MANAGER);
            XSync(m_client.get(), False);
        }
        EXPECT_EQ(scale(), c.scale);
    }
}

// The way a desktop changes it: xrdb, after this connection was opened.
TEST_F(ScaleTest, SeesAnXrdbMergeMadeAfterConnecting) {
    // Starts from resources without a dpi, so the 1.5 at the end can only come from the merge.
    set_resources("Xft.antialias:\t1\n");
    EXPECT_EQ(scale(), 1.0f);
    char path[] = "/tmp/glimra-xrdb-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // mkstemp only reserved the name. This temporary stream is destroyed at the end of the
    // statement, which flushes the text to disk before xrdb starts.
    std::ofstream(path) << "Xft.dpi: 144\n";
    // With -nocpp xrdb reads the file directly, so the test does not depend on a C preprocessor.
    char* argv[] = {const_cast<char*>("xrdb"), const_cast<char*>("-nocpp"),
                    const_cast<char*>("-merge"), path, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xrdb", nullptr, nullptr, argv, environ), 0);
    int status = 0;
    // The child has to finish before its input file is removed and before the scale is read.
    waitpid(pid, &status, 0);
    std::remove(path);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(scale(), 1.5f);
}

}  // namespace
}  // namespace glimra::platform::x11
