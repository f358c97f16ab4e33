// Frozen frames handed to a real WebKitGTK page in shared memory through the web process
// extension: exact pixels with the event, the program told before the page's handler runs,
// and messages the extension refuses.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gio/gunixfdlist.h>

#include "shell/gtk/frame_memfd.hpp"
#include "shell/gtk/frame_message.hpp"
#include "shell_fixture.hpp"

namespace glimra::shell_test {
namespace {

namespace fm = shell::gtk::frame_message;

// B,G,R,X rows, every pixel different, X never 255 so a missed alpha shows.
core::BgrxFrame test_frame(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes(16 + std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &bytes[16 + (std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);  // blue
            p[1] = static_cast<std::uint8_t>(y);              // green
            p[2] = static_cast<std::uint8_t>(x);              // red
            p[3] = 17;
        }
    }
    const auto owner = core::share_bytes(std::move(bytes));
    return core::BgrxFrame{std::shared_ptr<const std::uint8_t>(owner, owner->data() + 16), width,
                           height};
}

// The frames the page heard of, each checked against the pattern in the page itself.
constexpr const char* frames_seen_js = R"(
    return got.map(({ payload }) => {
        const f = payload.pixels;
        if (!f) return { x: payload.x, frame: null };
        const px = f.data;
        let wrong = 0;
        for (let y = 0; y < f.height; y++) for (let x = 0; x < f.width; x++) {
            const i = (y * f.width + x) * 4;
            const want = [x & 255, y & 255, (x * 7 + y * 3) & 255, 255];
            if (want.some((v, k) => px[i + k] !== v)) wrong++;
        }
        return { x: payload.x, width: f.width, height: f.height, bytes: px.length, wrong };
    });
)";

class ShellFrames : public ShellTest {};

// Sizes whose rows end on and off the several-pixel steps of the conversion, down to one pixel.
TEST_F(ShellFrames, ThePageGetsTheFramesPixelsWithTheEvent) {
    WebKitWebView* view = harness().open("frames", "listening.html");
    ASSERT_TRUE(view);
    // The web process says it takes frames when the page comes up, which may follow the load.
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    const struct { std::uint32_t width, height; } sizes[] = {{300, 260}, {1, 1}, {333, 7}};
    std::string want = "[";
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto [width, height] = sizes[i];
        const std::string x = std::to_string(i + 5);
        shell().emit_with_frame("frames", "capture-ready", "{\"x\":" + x + "}",
                                test_frame(width, height), [] {});
        ASSERT_TRUE(spin_until([&] {
            auto n = run_js(view, "return got.length;");
            return n && *n == Json(i + 1);
        }));
        want += std::string(i ? "," : "") + "{\"x\":" + x + ",\"width\":" + std::to_string(width) +
                ",\"height\":" + std::to_string(height) +
                ",\"bytes\":" + std::to_string(std::size_t{width} * height * 4) + ",\"wrong\":0}";
    }
    auto seen = run_js(view, frames_seen_js);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, Json::parse(want + "]"));
}

TEST_F(ShellFrames, TheProgramHearsThePageHasTheFrameBeforeItsHandlerRuns) {
    WebKitWebView* view = harness().open("frames", "blank.html");
    ASSERT_TRUE(view);
    ASSERT_TRUE(run_js(view,
                       "glimra.listen('capture-ready', () => glimra.invoke('seen')); "
                       "return true;"));
    std::vector<std::string> order;
    harness().on_invoke = [&](shell::Invocation call) {
        order.push_back(call.command);
        call.reply(Json(nullptr));
    };
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    shell().emit_with_frame("frames", "capture-ready", "{}", test_frame(40, 30),
                            [&] { order.emplace_back("taken"); });
    ASSERT_TRUE(spin_until([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"taken", "seen"}));
    harness().on_invoke = nullptr;
}

// A memfd of `size` bytes with `seals`, or a pipe's end when `size` is negative.
int descriptor(long size, int seals) {
    if (size < 0) {
        int ends[2];
        if (::pipe(ends) != 0) return -1;
        ::close(ends[1]);
        return ends[0];
    }
    const int fd = ::memfd_create("test-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ::ftruncate(fd, size) != 0) return -1;
    if (seals != 0 && ::fcntl(fd, F_ADD_SEALS, seals) != 0) return -1;
    return fd;
}

struct Answer {
    bool done = false;
    bool taken = false;
};

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    g_autoptr(WebKitUserMessage) reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    GVariant* taken = reply ? webkit_user_message_get_parameters(reply) : nullptr;
    answer->taken = taken && g_variant_get_boolean(taken);
    answer->done = true;
}

// Sends a frame message by hand, as nothing in the program would, and waits for the answer.
bool send_raw(WebKitWebView* view, GVariant* params, int fd) {
    g_autoptr(GUnixFDList) fds = fd >= 0 ? g_unix_fd_list_new_from_array(&fd, 1) : nullptr;
    Answer answer;
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new_with_fd_list(fm::name, params, fds), nullptr, &on_answer,
        &answer);
    EXPECT_TRUE(spin_until([&] { return answer.done; }));
    return answer.taken;
}

TEST_F(ShellFrames, FramesThatAreNotWholeSealedAndTheirSizeAreRefused) {
    WebKitWebView* view = harness().open("frames", "listening.html");
    ASSERT_TRUE(view);
    const auto params = [](std::uint32_t w, std::uint32_t h) {
        return g_variant_new(fm::parameters_type, "capture-ready", "{\"x\":1}", w, h);
    };
    constexpr int all = fm::required_seals;
    const struct {
        const char* what;
        long size;
        int seals;
        std::uint32_t width, height;
    } cases[] = {
        {"not sealed against writes", 40 * 30 * 4, all & ~F_SEAL_WRITE, 40, 30},
        {"free to shrink", 40 * 30 * 4, all & ~F_SEAL_SHRINK, 40, 30},
        {"shorter than its rows", 40 * 30 * 4 - 4, all, 40, 30},
        {"longer than its rows", 40 * 30 * 4 + 4, all, 40, 30},
        {"no pixels", 0, all, 0, 0},
        {"wider than any screen", 16385 * 4, all, 16385, 1},
        {"not a memfd", -1, 0, 40, 30},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(send_raw(view, params(c.width, c.height), descriptor(c.size, c.seals)))
            << c.what;
    }
    EXPECT_FALSE(send_raw(view, params(40, 30), -1)) << "no descriptor";
    EXPECT_FALSE(
        send_raw(view, g_variant_new("(su)", "capture-ready", 40u), descriptor(40 * 30 * 4, all)))
        << "other parameters";
    // The same message made right is taken, so the refusals above are the checks' doing.
    auto fd = shell::gtk::frame_memfd(test_frame(40, 30));
    ASSERT_TRUE(fd) << fd.error();
    EXPECT_TRUE(send_raw(view, params(40, 30), *fd));
    auto seen = run_js(view, "return got.map((e) => e.payload.x);");
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, Json::parse("[1]"));
}

// A page of another origin in the same web context, with a dispatcher of its own to catch
// anything handed to it.
TEST_F(ShellFrames, APageOfAnotherOriginIsNeverHandedAFrame) {
    WebKitWebView* ours = harness().open("frames", "listening.html");
    ASSERT_TRUE(ours);
    WebKitWebView* other = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_view_get_context(ours), nullptr)));
    webkit_web_view_load_html(other,
                              "<script>window.got = []; window.__glimraDispatch = "
                              "(e, p) => got.push(p);</script>",
                              "http://localhost/");
    ASSERT_TRUE(spin_until([&] { return !webkit_web_view_is_loading(other); }));
    auto fd = shell::gtk::frame_memfd(test_frame(40, 30));
    ASSERT_TRUE(fd) << fd.error();
    EXPECT_FALSE(
        send_raw(other, g_variant_new(fm::parameters_type, "capture-ready", "{}", 40u, 30u), *fd));
    auto seen = run_js(other, "return got.length;");
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen, Json(0));
    // Nor does the program send one to a window it does not have.
    EXPECT_FALSE(shell().takes_frames("nobody"));
    gtk_widget_destroy(GTK_WIDGET(other));
    g_object_unref(other);
}

}  // namespace
}  // namespace glimra::shell_test
