// SPDX-License-Identifier: MIT
// JPEG and WebP files chosen by the saved name, decoded back with the libraries' own decoders.
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdlib>

#include "settings_fixture.hpp"

using namespace glimra;
using glimra::apptest::read_file;
using glimra::apptest::SettingsTest;
using glimra::apptest::test_picture;
namespace fs = std::filesystem;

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
