// SPDX-License-Identifier: MIT
#pragma once
// The app with a settings file of the test's own and real folders to save into.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/capture_flow.hpp"
#include "app_fixture.hpp"
#include "core/png.hpp"

namespace glimra::apptest {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A picture with edges and a gradient, where JPEG's loss shows if it is more than it should be.
inline core::RgbaImage test_picture(std::uint32_t w, std::uint32_t h) {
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

}  // namespace glimra::apptest
