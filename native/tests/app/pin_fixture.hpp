// SPDX-License-Identifier: MIT
#pragma once
// A capture on the fake desktop with an area of it cut out as the overlay page does.
#include "app/capture_flow.hpp"
#include "app_fixture.hpp"
#include "core/png.hpp"

namespace glimra::apptest {

using core::Json;

// The place header pin_image expects, then the PNG.
inline std::vector<std::uint8_t> pin_body(std::uint32_t x, std::uint32_t y,
                                          const std::vector<std::uint8_t>& png) {
    std::vector<std::uint8_t> body;
    for (const std::uint32_t v : {x, y}) {
        for (int shift = 0; shift < 32; shift += 8)
            body.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    body.insert(body.end(), png.begin(), png.end());
    return body;
}

class PinTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // The pointer's monitor is the 64 x 48 one at (0, 0); an area of it, as the page cuts it.
        app::capture_flow(*app);
        shell.invoke("overlay_ready");
        image = core::RgbaImage{5, 4,
                                apptest::crop(apptest::desktop_pattern(104, 48), 40 + 7, 9, 5, 4)};
        png = core::encode_png(image).value();
    }
    bool overlay_hidden_and_told() {
        return !shell.window("overlay")->visible &&
               shell.emitted().back().event == "overlay-hidden";
    }
    std::vector<std::string> requests_since(std::size_t from) {
        const auto all = shell.requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    core::RgbaImage image;
    std::vector<std::uint8_t> png;
};

}  // namespace glimra::apptest
