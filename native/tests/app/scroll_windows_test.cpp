// SPDX-License-Identifier: MIT
// The HUD and preview windows as the scrolling capture drives them.
#include "app/hud_window.hpp"
#include "app/preview.hpp"

#include "app_fixture.hpp"

using namespace glimra;
using glimra::apptest::AppTest;

namespace {

// Drives the HUD and preview functions against the headless shell and checks both the window state
// they leave and the order of the requests they made. Both windows are created on first show and
// reused afterwards. A reused HUD is sized and placed again, while a reused preview keeps its size
// and its page is told to reload. The last test makes creation fail for both.
std::vector<std::string> requests_for(shell::headless::HeadlessShell& shell,
                                      std::string_view label) {
    std::vector<std::string> out;
    for (const auto& r : shell.requests()) {
        // A request reads like "size hud 470 50" or "show hud", so the label is either the last
        // word or has a space on both sides. Requiring the spaces keeps out longer words that
        // merely contain it.
        if (r.ends_with(std::string(" ") + std::string(label)) ||
            r.find(std::string(" ") + std::string(label) + " ") != std::string::npos) {
            out.push_back(r);
        }
    }
    return out;
}

}  // namespace

TEST_F(AppTest, HudIsMadeOnceNeverFocusedAndPlacedInPhysicalPixels) {
    app::hide_hud_window(*app);  // nothing to hide yet, nothing made
    EXPECT_FALSE(shell.has_window("hud"));

    // The x works out to -37, and a negative coordinate must reach the shell unclamped, as
    // "position hud -37 8" below.
    app::show_hud_window(*app, {-40 + 3, 8, 470, 50});
    const auto hud = shell.window("hud");
    ASSERT_TRUE(hud.has_value());
    EXPECT_EQ(hud->config.page, "hud.html");
    EXPECT_EQ(hud->config.title, "Glimra");
    EXPECT_FALSE(hud->config.decorations);
    EXPECT_TRUE(hud->config.always_on_top && hud->config.skip_taskbar && hud->config.transparent);
    EXPECT_TRUE(hud->config.click_through);
    EXPECT_EQ(hud->config.shape, shell::WindowConfig::Shape::Pill);
    EXPECT_TRUE(hud->visible);
    EXPECT_FALSE(hud->focused || hud->focusable);

    app::hide_hud_window(*app);
    app::show_hud_window(*app, {100, 200, 235, 25});
    // One "create hud" for two shows proves the reuse, and the hide before the first show leaves
    // no entry. Focus is refused before each "show hud", so the window is never visible while it
    // could take the keyboard.
    EXPECT_EQ(
        requests_for(shell, "hud"),
        (std::vector<std::string>{"create hud", "size hud 470 50", "position hud -37 8",
                                  "focusable hud false", "show hud", "hide hud", "size hud 235 25",
                                  "position hud 100 200", "focusable hud false", "show hud"}));
    EXPECT_FALSE(shell.window("hud")->focused);
}

TEST_F(AppTest, PreviewIsCreatedTitledAndFocusedThenRefreshedWithTheNewResultsTitle) {
    fake.input.pointer = std::pair{10.0, 10.0};  // the 64 x 48 primary
    ASSERT_TRUE(app::show_preview(*app, 1280, 5400).has_value());
    auto preview = shell.window("preview");
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->config.title, "Scrolling capture (1280 x 5400)");
    EXPECT_EQ(preview->config.page, "preview.html");
    EXPECT_TRUE(preview->config.decorations && preview->config.resizable);
    EXPECT_FALSE(preview->config.skip_taskbar || preview->config.always_on_top);
    EXPECT_TRUE(preview->visible && preview->focused);
    // Within the monitor it opens on; a new page loads by itself, so no event yet.
    EXPECT_EQ(preview->x, 3);
    // 3 + 57 = 60 stays inside the 64 pixel wide monitor, although the capture is 1280 wide.
    EXPECT_EQ(preview->width, 57u);
    EXPECT_TRUE(shell.emitted().empty());

    (void)shell.hide("preview");
    (void)shell.set_size("preview", 700, 500);
    ASSERT_TRUE(app::show_preview(*app, 640, 20000).has_value());
    preview = shell.window("preview");
    EXPECT_EQ(preview->config.title, "Scrolling capture (640 x 20000)");
    EXPECT_EQ(preview->width, 700u);  // the user's size stays
    EXPECT_TRUE(preview->visible && preview->focused);
    // The reused window already has its page loaded, so this event is what tells it about the new
    // result.
    ASSERT_EQ(shell.emitted().size(), 1u);
    EXPECT_EQ(shell.emitted()[0].event, "preview-reload");
    EXPECT_EQ(shell.emitted()[0].window, "preview");
    const auto tail = requests_for(shell, "preview");
    // Stepping back two is in range because the first call already logged its own requests. Focus
    // has to come after show.
    EXPECT_EQ(std::vector<std::string>(tail.end() - 2, tail.end()),
              (std::vector<std::string>{"show preview", "focus preview"}));
}

TEST_F(AppTest, WindowCreationFailures) {
    shell.window_failures["preview"] = "no more windows";
    shell.window_failures["hud"] = "no more windows";
    // The shell's message comes back unchanged as the error, whereas the HUD calls below report
    // nothing to their caller.
    EXPECT_EQ(app::show_preview(*app, 10, 10).error(), "no more windows");
    app::show_hud_window(*app, {0, 0, 470, 50});  // the capture goes on without a pill
    app::hide_hud_window(*app);
    EXPECT_FALSE(shell.has_window("preview") || shell.has_window("hud"));
    EXPECT_TRUE(shell.emitted().empty());
}
