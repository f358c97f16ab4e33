// SPDX-License-Identifier: MIT
// The "glim" scheme and the program's own pages, served to a real WebKitGTK page.
#include <fstream>
#include <iterator>

#include "core/app_state.hpp"
#include "core/bmp.hpp"
#include "core/image_protocol.hpp"
#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

// A small image whose every pixel differs, fully opaque so no premultiplication blurs it.
core::RgbaImage test_image(std::uint32_t width, std::uint32_t height) {
    core::RgbaImage image{width, height, {}};
    // The width is widened to size_t first, so the product is not computed in 32 bits. One pixel
    // takes four bytes, so a 5 by 3 image has 60.
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            // Red changes by column and green by row, so swapped axes, a flipped image or swapped
            // channels would show. No value wraps at the sizes used here: at x = 4, y = 2 the
            // pixel is 160, 120, 158.
            p[0] = static_cast<std::uint8_t>(x * 40);
            p[1] = static_cast<std::uint8_t>(y * 60);
            p[2] = static_cast<std::uint8_t>(200 - x * 10 - y);
            p[3] = 255;
        }
    }
    return image;
}

// The handler reads the state when a request comes in, so a test may set the image after its page
// is open and the next fetch sees it.
class ShellScheme : public ShellTest {
protected:
    void SetUp() override {
        shell().set_scheme_handler("glim", [this](std::string_view path) {
            requested.emplace_back(path);
            return core::serve_image(state, path);
        });
    }
    void TearDown() override {
        // The handlers set by this fixture and its tests may capture this. One that captures
        // nothing takes their place before the members go away, so that a late request cannot
        // reach them.
        shell().set_scheme_handler("glim", [](std::string_view) { return core::SchemeResponse{}; });
        ShellTest::TearDown();
    }

    core::AppState state;
    // Paths in the order they were asked for. A handler that a test sets for itself does not add
    // to it.
    std::vector<std::string> requested;
};

// The shell's own schemes cannot be taken over, and the caller hears of it.
TEST_F(ShellScheme, TheShellsOwnSchemesAreRefused) {
    for (const char* scheme : {"app", "glimra-ipc"}) {
        auto set = shell().set_scheme_handler(
            scheme, [](std::string_view) { return core::SchemeResponse{}; });
        ASSERT_FALSE(set) << scheme;
        EXPECT_EQ(set.error(), std::string("the scheme ") + scheme + " is the shell's own");
    }
}

// status, body length, and the two headers a page may read across origins
constexpr const char* fetch_js = R"(
    const answers = [];
    for (const path of ["frozen?t=" + Date.now(), "frozen", "scroll?t=1", "", "other"]) {
        const r = await fetch(glimra.schemeUrl(path, "glim"));
        const body = await r.arrayBuffer();
        answers.push([r.status, body.byteLength, r.headers.get("Content-Type"),
                      r.headers.get("Cache-Control")]);
    }
    return answers;)";

TEST_F(ShellScheme, FrozenAnswers404BeforeACaptureAnd200After) {
    WebKitWebView* view = harness().open("fetch");
    ASSERT_TRUE(view);
    auto before = run_js(view, fetch_js);
    ASSERT_TRUE(before) << before.error();
    // The rows follow the order of the paths in the script. A 404 still has the content type of
    // its name: BMP for frozen, PNG for scroll, plain text for the empty path and for other.
    EXPECT_EQ(*before, Json::parse(R"([[404, 0, "image/bmp", "no-store"],
                                       [404, 0, "image/bmp", "no-store"],
                                       [404, 0, "image/png", "no-store"],
                                       [404, 0, "text/plain", "no-store"],
                                       [404, 0, "text/plain", "no-store"]])"));

    auto bmp = core::encode_bmp(test_image(5, 3));
    ASSERT_TRUE(bmp) << bmp.error();
    // Taken before the move below, after which the size of bmp can no longer be relied on.
    const auto size = bmp->size();
    state.frozen_image_bytes.set(core::share_bytes(std::move(*bmp)));
    auto after = run_js(view, fetch_js);
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ((*after)[0], Json({200, size, "image/bmp", "no-store"}));
    // This path has no changing query and was a 404 a moment ago, so a reused answer would show up
    // here.
    EXPECT_EQ((*after)[1], Json({200, size, "image/bmp", "no-store"}));
    EXPECT_EQ((*after)[2], Json({404, 0, "image/png", "no-store"}));
    // Guards the index below. The first run makes five fetches, so seven cannot be reached without
    // the second.
    ASSERT_GE(requested.size(), 7u);
    EXPECT_TRUE(requested[0].starts_with("/frozen"));
}

// A page on app://localhost sees only the safe-listed headers of a cross-origin answer, and
// sees them only because "Access-Control-Allow-Origin" came along.
TEST_F(ShellScheme, AnswersCarryTheThreeHeadersAndNothingElse) {
    state.frozen_image_bytes.set(core::share_bytes(*core::encode_bmp(test_image(2, 2))));
    WebKitWebView* view = harness().open("headers");
    ASSERT_TRUE(view);
    // A refused fetch rejects, and the catch turns that into an entry, so the result has one entry
    // for each path. Headers are iterated in lower case and sorted by name, which fixes the order
    // expected below.
    constexpr const char* headers_js = R"(
        const out = [];
        for (const path of ["frozen?t=1", "nothing"]) {
            try {
                const r = await fetch(glimra.schemeUrl(path, "glim"), { mode: "cors" });
                out.push([...r.headers]);
            } catch (e) { out.push("refused"); }
        }
        return out;)";
    auto seen = run_js(view, headers_js);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, Json::parse(R"([[["cache-control", "no-store"], ["content-type", "image/bmp"]],
                                     [["cache-control", "no-store"], ["content-type", "text/plain"]]])"));

    // The same answers without the third header are not the page's to read.
    shell().set_scheme_handler("glim", [this](std::string_view path) {
        auto response = core::serve_image(state, path);
        // Relies on serve_image putting "Access-Control-Allow-Origin" last; with another header
        // after it, this would remove the wrong one.
        response.headers.pop_back();
        return response;
    });
    auto without = run_js(view, headers_js);
    ASSERT_TRUE(without) << without.error();
    EXPECT_EQ(*without, Json({"refused", "refused"}));
}

// An image from another origin taints the canvas, and getImageData then throws, unless it was
// loaded in CORS mode and the answer allowed it.
TEST_F(ShellScheme, AnonymousCrossOriginImagesLeaveTheCanvasReadable) {
    const core::RgbaImage image = test_image(5, 3);
    state.frozen_image_bytes.set(core::share_bytes(*core::encode_bmp(image)));
    WebKitWebView* view = harness().open("canvas");
    ASSERT_TRUE(view);
    constexpr const char* canvas_js = R"(
        const img = new Image();
        img.crossOrigin = "anonymous";
        await new Promise((done, fail) => {
            img.onload = done;
            img.onerror = () => fail(new Error("image did not load"));
            img.src = glimra.schemeUrl("frozen?t=" + Date.now(), "glim");
        });
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const g = canvas.getContext("2d");
        g.drawImage(img, 0, 0);
        return [img.naturalWidth, img.naturalHeight,
                Array.from(g.getImageData(0, 0, canvas.width, canvas.height).data)];)";
    auto result = run_js(view, canvas_js);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)[0], 5);
    EXPECT_EQ((*result)[1], 3);
    // The 15 pixels of four values, row by row from the top, must match exactly, so this also
    // checks the row and channel order of the BMP.
    EXPECT_EQ((*result)[2].get<std::vector<int>>(),
              std::vector<int>(image.pixels.begin(), image.pixels.end()));

    // Without "Access-Control-Allow-Origin" the anonymous load itself fails.
    shell().set_scheme_handler("glim", [this](std::string_view path) {
        auto response = core::serve_image(state, path);
        response.headers.pop_back();
        return response;
    });
    // The script puts the current time in the address, so the image loaded before is not simply
    // used again.
    auto refused = run_js(view, canvas_js);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("image did not load"), std::string::npos) << refused.error();
}

std::string file_text(const std::string& path) {
    // A file that cannot be opened gives an empty string, not an error, which shows up as a
    // mismatch with the served page.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ShellScheme, TheProgramsPagesAreServedFromTheEmbeddedCopy) {
    WebKitWebView* view = harness().open("pages");
    ASSERT_TRUE(view);
    auto result = run_js(view, R"(
        const out = {};
        for (const name of ["hud.html", "preview.html", "overlay.js", "overlay.css", "missing.html",
                            "bridge.js", "icons/32x32.png"]) {
            const r = await fetch("app://localhost/" + name);
            out[name] = [r.status, r.headers.get("Content-Type"), (await r.text()).length];
        }
        out.hud = await (await fetch("app://localhost/hud.html")).text();
        return out;)");
    ASSERT_TRUE(result) << result.error();
    // Reading through a const Json adds no missing key, so the names used below must be ones the
    // script wrote.
    const Json& r = *result;
    EXPECT_EQ(r["hud.html"][0], 200);
    EXPECT_EQ(r["hud.html"][1], "text/html; charset=utf-8");
    EXPECT_EQ(r["preview.html"][0], 200);
    EXPECT_EQ(r["overlay.js"][1], "text/javascript; charset=utf-8");
    EXPECT_EQ(r["overlay.css"][1], "text/css; charset=utf-8");
    // Only pages: the bridge and the icons are embedded but are not pages.
    for (const char* name : {"missing.html", "bridge.js", "icons/32x32.png"}) {
        EXPECT_EQ(r[name][0], 404) << name;
    }
    // The source file is read at run time, so an embedded copy that lags behind src/hud.html fails
    // here.
    EXPECT_EQ(r["hud"], file_text(repo_path("src/hud.html")));
}

}  // namespace
}  // namespace glimra::shell_test
