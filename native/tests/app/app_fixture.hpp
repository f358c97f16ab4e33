// SPDX-License-Identifier: MIT
#pragma once
// The whole app on the fake platform and the headless shell; the test thread is the main one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/run.hpp"
#include "platform/fake/fake_platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace glimra::apptest {

// A folder name of this run's own under the temporary folder: other runs of the same tests
// (another build, another checkout) may be going on beside this one.
inline std::filesystem::path run_temp_path(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
}

// A desktop image whose pixel at desktop (x, y) encodes its position.
inline core::RgbaImage desktop_pattern(std::uint32_t w, std::uint32_t h) {
    core::RgbaImage img{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            auto* p = &img.pixels[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = static_cast<std::uint8_t>(x >> 8 | (y >> 8) << 4);
            p[3] = 255;
        }
    }
    return img;
}

// The pixels of a rectangle of `img`, row by row.
inline std::vector<std::uint8_t> crop(const core::RgbaImage& img, std::uint32_t x, std::uint32_t y,
                                      std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t row = y; row < y + h; ++row) {
        const auto* start = &img.pixels[(std::size_t{row} * img.width + x) * 4];
        out.insert(out.end(), start, start + std::size_t{w} * 4);
    }
    return out;
}

class AppTest : public ::testing::Test {
protected:
    // Two monitors of different heights: a 40x30 one at (-40, 0) and a 64x48 primary at 150 %.
    void SetUp() override {
        fake.screen.set_monitors({{{-40, 0, 40, 30}, 1.0f}, {{0, 0, 64, 48}, 1.5f}});
        fake.screen.set_desktop(desktop_pattern(104, 48), -40, 0);
        fake.input.pointer = std::pair{10.0, 10.0};
        auto started = app::start(shell, fake.services());
        ASSERT_TRUE(started.has_value()) << started.error();
        app = std::move(*started);
    }
    // As the program does: the shell's tasks end before the app they refer to.
    void TearDown() override { shell.shut_down(); }

    platform::fake::FakePlatform fake;
    shell::headless::HeadlessShell shell;
    std::unique_ptr<app::App> app;
};

}  // namespace glimra::apptest
