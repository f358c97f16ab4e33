// SPDX-License-Identifier: MIT
// The settings in the running app: shortcuts swapped on a change of the file, saving without
// asking (numbered, never over a file), other formats by the name, and the notes and hints
// they turn off. Real files; the fake desktop's settings file.
#include <turbojpeg.h>
#include <webp/decode.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/capture_flow.hpp"
#include "app/output.hpp"
#include "app/settings.hpp"
#include "app_fixture.hpp"
#include "core/png.hpp"

using namespace glimra;
using glimra::apptest::AppTest;
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture with edges and a gradient, where JPEG's loss shows if it is more than it should be.
core::RgbaImage test_picture(std::uint32_t w, std::uint32_t h) {
    core::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &img.pixels[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 4);
            p[2] = (x / 8 + y / 8) % 2 ? 200 : 40;
            p[3] = static_cast<std::uint8_t>(x == 0 ? 0 : 255);
        }
    }
    return img;
}

class SettingsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("glimra-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Pictures");
        fake.desktop.pictures = (dir / "Pictures").string();
        fake.desktop.profile = dir.string();
    }
    void TearDown() override {
        AppTest::TearDown();
        fs::remove_all(dir);
    }
    void set_file(std::vector<core::SettingsEntry> entries) {
        fake.desktop.settings_file = core::SettingsFile{std::move(entries), {}};
        fake.desktop.settings_changed();
    }
    std::expected<core::Json, std::string> save(const core::RgbaImage& img) {
        app::capture_flow(*app);
        shell.invoke("overlay_ready");
        return shell.invoke("save_image", core::encode_png(img).value());
    }

    fs::path dir;
};

}  // namespace

TEST_F(SettingsTest, WithoutAFileTheShortcutsAreTodays) {
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::None, "Print"},
                                            {shell::Shortcut::Alt | shell::Shortcut::Shift, "a"}}));
    EXPECT_TRUE(fake.desktop.written_settings().empty());
}

TEST_F(SettingsTest, AChangedFileSwapsTheShortcutsAndAnEmptyOneTurnsItsKeyOff) {
    set_file({{"Shortcuts", "capture", "Ctrl+Alt+P", 2}, {"Shortcuts", "second-capture", "", 3}});
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::Ctrl | shell::Shortcut::Alt, "p"}}));
    shell.press({shell::Shortcut::Ctrl | shell::Shortcut::Alt, "p"});
    EXPECT_TRUE(shell.window("overlay")->visible);
}

TEST_F(SettingsTest, ABadLineIsReportedOnceAndTheRestApplies) {
    fake.desktop.settings_file = core::SettingsFile{
        {{"Saving", "save-without-asking", "sometimes", 2}, {"Hints", "first-capture", "false", 3}},
        {{5, "not a key-value pair"}}};
    fake.desktop.settings_changed();
    fake.desktop.settings_changed();
    EXPECT_FALSE(app->settings.get().first_capture_hint);
    const auto notes = fake.desktop.notifications();
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) {
                                return n.find("settings.ini:2: save-without-asking") !=
                                       std::string::npos;
                            }),
              1);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(),
                            [](const std::string& n) {
                                return n.find("settings.ini:5: not a key-value pair") !=
                                       std::string::npos;
                            }),
              1);
}

TEST_F(SettingsTest, SavingWithoutAskingTwiceInOneSecondWritesTwoFilesAndSaysWhichOnes) {
    const fs::path folder = dir / "Shots";
    set_file({{"Saving", "save-without-asking", "true", 1},
              {"Saving", "folder", folder.string(), 2},
              // No time in the name: every save in this test lands on the same one.
              {"Saving", "file-name-pattern", "Shot", 3}});
    const auto img = test_picture(32, 16);
    EXPECT_EQ(save(img).value(), (folder / "Shot.png").string());
    EXPECT_EQ(save(img).value(), (folder / "Shot (2).png").string());
    EXPECT_TRUE(shell.dialogs.empty());
    for (const char* name : {"Shot.png", "Shot (2).png"}) {
        EXPECT_EQ(core::decode_png(read_file(folder / name)).value().pixels, img.pixels) << name;
    }
    const auto notes = fake.desktop.replacing_notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes.back().tag, "save");
    EXPECT_EQ(notes.back().body, "Saved Shot (2).png");
    EXPECT_EQ(notes.back().open_folder, folder.string());
    EXPECT_FALSE(fake.desktop.clipboard().has_value());
}

TEST_F(SettingsTest, TheDefaultPatternNamesTheSecondAndTildeIsHome) {
    set_file({{"Saving", "save-without-asking", "true", 1}, {"Saving", "folder", "~/Shots", 2}});
    const auto saved = save(test_picture(4, 4));
    ASSERT_TRUE(saved) << saved.error();
    const fs::path path = saved->get<std::string>();
    EXPECT_EQ(path.parent_path(), dir / "Shots");
    EXPECT_TRUE(path.filename().string().starts_with("Glimra 20")) << path;
    EXPECT_EQ(path.extension(), ".png");
}

TEST_F(SettingsTest, JpegWithinToleranceAndWebpExactByTheNameAlone) {
    const fs::path folder = dir / "Shots";
    const auto img = test_picture(64, 48);
    set_file({{"Saving", "save-without-asking", "true", 1},
              {"Saving", "folder", folder.string(), 2},
              {"Saving", "file-name-pattern", "photo.jpg", 3}});
    ASSERT_EQ(save(img).value(), (folder / "photo.jpg").string());
    const auto jpeg = read_file(folder / "photo.jpg");
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    tjhandle tj = tjInitDecompress();
    std::vector<std::uint8_t> rgb(64 * 48 * 3);
    ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), 64, 0, 48, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    // Quality 90 with full-resolution chroma: the mean error per channel stays under 1.5
    // levels and none is more than 8 off (measured: 0.73 and 3). Alpha is dropped, not blended.
    double total = 0;
    int worst = 0;
    for (std::size_t i = 0; i < std::size_t{64} * 48; ++i) {
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(rgb[i * 3 + c]) - int(img.pixels[i * 4 + c]));
            total += d;
            worst = std::max(worst, d);
        }
    }
    EXPECT_LT(total / (64.0 * 48 * 3), 1.5);
    EXPECT_LE(worst, 8);

    set_file({{"Saving", "save-without-asking", "true", 1},
              {"Saving", "folder", folder.string(), 2},
              {"Saving", "file-name-pattern", "lossless.WEBP", 3}});
    ASSERT_EQ(save(img).value(), (folder / "lossless.WEBP").string());
    const auto webp = read_file(folder / "lossless.WEBP");
    int w = 0, h = 0;
    std::uint8_t* decoded = WebPDecodeRGBA(webp.data(), webp.size(), &w, &h);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    // Lossless: every channel, alpha too (WebP may change the colour under alpha 0).
    std::size_t differing = 0;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        if (img.pixels[i + 3] == 0) {
            differing += decoded[i + 3] != 0;
            continue;
        }
        differing += !std::equal(decoded + i, decoded + i + 4, img.pixels.begin() + i);
    }
    WebPFree(decoded);
    EXPECT_EQ(differing, 0u);
}

TEST_F(SettingsTest, TheDialogKeepsAJpegNameAndWritesAJpeg) {
    set_file({});
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        return std::optional<std::string>((dir / "photo.jpg").string());
    };
    ASSERT_EQ(save(test_picture(16, 16)).value(), (dir / "photo.jpg").string());
    const auto jpeg = read_file(dir / "photo.jpg");
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
}

TEST_F(SettingsTest, CopyAfterSaveAndNoCopyNote) {
    set_file(
        {{"Saving", "copy-after-save", "true", 1}, {"Notifications", "after-copy", "false", 2}});
    shell.dialog_answer = [&](const shell::SaveDialogOptions&) {
        return std::optional<std::string>((dir / "both.png").string());
    };
    const auto img = test_picture(8, 8);
    ASSERT_TRUE(save(img));
    ASSERT_TRUE(fake.desktop.clipboard().has_value());
    EXPECT_EQ(fake.desktop.clipboard()->pixels, img.pixels);
    EXPECT_TRUE(fake.desktop.replacing_notes().empty());

    app::capture_flow(*app);
    shell.invoke("overlay_ready");
    ASSERT_TRUE(shell.invoke("copy_image", core::encode_png(img).value()));
    EXPECT_TRUE(fake.desktop.replacing_notes().empty());
}

TEST_F(SettingsTest, ThePageChangesAreWrittenAndApplied) {
    core::Settings next;
    next.capture_shortcut = "Super+Print";
    next.first_capture_hint = false;
    ASSERT_TRUE(app::change_settings(*app, next));
    ASSERT_EQ(fake.desktop.written_settings().size(), 1u);
    EXPECT_EQ(core::settings_from({fake.desktop.written_settings()[0], {}}).settings, next);
    EXPECT_EQ(shell.shortcuts,
              (std::vector<shell::Shortcut>{{shell::Shortcut::Super, "Print"},
                                            {shell::Shortcut::Alt | shell::Shortcut::Shift, "a"}}));
}
