// SPDX-License-Identifier: MIT
// Frozen frames handed to a real WebKitGTK page in shared memory through the web process
// extension: exact pixels with the event from a memfd or the grab's own segment, the program
// told before the page's handler runs, the view painting only once the page has them, the
// rows' memory given back on the page's word, and messages the extension refuses.
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstring>
#include <optional>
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

// The same rows at the start of a System V segment, as the X11 grab hands them out: attached,
// marked for removal, freed with the last holder. Null when there is no such memory.
core::BgrxFrame segment_frame(std::uint32_t width, std::uint32_t height) {
    const core::BgrxFrame plain = test_frame(width, height);
    const int id = ::shmget(IPC_PRIVATE, plain.size(), IPC_CREAT | 0600);
    if (id < 0) return {};
    void* at = ::shmat(id, nullptr, 0);
    ::shmctl(id, IPC_RMID, nullptr);
    if (at == reinterpret_cast<void*>(-1)) return {};
    std::memcpy(at, plain.rows.get(), plain.size());
    return core::BgrxFrame{
        std::shared_ptr<const std::uint8_t>(static_cast<const std::uint8_t*>(at),
                                            [](const std::uint8_t* rows) { ::shmdt(rows); }),
        width, height, id};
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

// Sizes whose rows end on and off the several-pixel steps of the conversion, down to one pixel,
// from a memfd and from the grab's own segment.
TEST_F(ShellFrames, ThePageGetsTheFramesPixelsWithTheEvent) {
    WebKitWebView* view = harness().open("frames", "listening.html");
    ASSERT_TRUE(view);
    // The web process says it takes frames when the page comes up, which may follow the load.
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    const struct {
        std::uint32_t width, height;
        bool segment;
    } sizes[] = {{300, 260, false}, {1, 1, false}, {333, 7, false},
                 {300, 260, true},  {1, 1, true},  {333, 7, true}};
    std::string want = "[";
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const auto [width, height, segment] = sizes[i];
        const std::string x = std::to_string(i + 5);
        const auto frame = segment ? segment_frame(width, height) : test_frame(width, height);
        ASSERT_TRUE(frame.valid());
        shell().emit_with_frame("frames", "capture-ready", "{\"x\":" + x + "}", frame, [] {});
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
    EXPECT_TRUE(shell::gtk::testing::frames_by_segment(shell())) << "a segment was refused";
}

// The page's word gives the rows' memory back: whole pages read as zeros after it.
TEST_F(ShellFrames, ReleasedRowsGiveTheirMemoryBack) {
    WebKitWebView* view = harness().open("frames", "listening.html");
    ASSERT_TRUE(view);
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    shell().emit_with_frame("frames", "capture-ready", "{}", segment_frame(640, 400), [] {});
    ASSERT_TRUE(spin_until([&] {
        auto n = run_js(view, "return got.length;");
        return n && *n == Json(1);
    }));
    auto zeros = run_js(view, R"(
        const f = got[0].payload.pixels;
        const count = () => f.data.reduce((n, v) => n + (v === 0), 0);
        const before = count();
        f.release();
        f.release();  // a second word does nothing more
        return [before, count() >= f.data.length - 2 * 4096, f.data.length];
    )");
    ASSERT_TRUE(zeros) << zeros.error();
    // The pattern's only zeros are its blue, green and red at a few points.
    EXPECT_LT((*zeros)[0].get<int>(), 4000);
    EXPECT_EQ((*zeros)[1], Json(true));
    EXPECT_EQ((*zeros)[2], Json(640 * 400 * 4));
}

// A shown window's view paints nothing until its page has the frame: the program hears of the
// frame with the view mapped again, and not before, and the view has its focus back.
TEST_F(ShellFrames, TheViewPaintsOnlyOnceThePageHasTheFrame) {
    WebKitWebView* view = harness().open("frames", "listening.html", true);
    ASSERT_TRUE(view);
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    ASSERT_TRUE(spin_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(view)) == TRUE; }));
    GtkWindow* window = shell::gtk::testing::window_of(shell(), "frames");
    gtk_widget_grab_focus(GTK_WIDGET(view));
    ASSERT_EQ(gtk_window_get_focus(window), GTK_WIDGET(view));
    for (const bool segment : {true, false}) {
        std::optional<bool> mapped_when_taken;
        bool focused_when_taken = false;
        shell().emit_with_frame("frames", "capture-ready", "{}",
                                segment ? segment_frame(64, 48) : test_frame(64, 48), [&] {
                                    mapped_when_taken = gtk_widget_get_mapped(GTK_WIDGET(view));
                                    focused_when_taken =
                                        gtk_window_get_focus(window) == GTK_WIDGET(view);
                                });
        EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(view))) << segment;
        ASSERT_TRUE(spin_until([&] { return mapped_when_taken.has_value(); }));
        EXPECT_TRUE(*mapped_when_taken) << segment;
        EXPECT_TRUE(focused_when_taken) << segment;
    }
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
bool send_message(WebKitWebView* view, WebKitUserMessage* message) {
    Answer answer;
    webkit_web_view_send_message_to_page(view, message, nullptr, &on_answer, &answer);
    EXPECT_TRUE(spin_until([&] { return answer.done; }));
    return answer.taken;
}

bool send_raw(WebKitWebView* view, GVariant* params, int fd) {
    g_autoptr(GUnixFDList) fds = fd >= 0 ? g_unix_fd_list_new_from_array(&fd, 1) : nullptr;
    return send_message(view, webkit_user_message_new_with_fd_list(fm::name, params, fds));
}

TEST_F(ShellFrames, FramesThatAreNotWholeSealedOrNotTheirSizeAreRefused) {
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
    // Segments: one too small for its rows, one that does not exist, and a right one for the
    // same message made right.
    const auto segment_message = [](std::uint32_t w, std::uint32_t h, int id) {
        return webkit_user_message_new(
            fm::segment_name,
            g_variant_new(fm::segment_parameters_type, "capture-ready", "{\"x\":2}", w, h, id));
    };
    const core::BgrxFrame small = segment_frame(40, 29);
    EXPECT_FALSE(send_message(view, segment_message(40, 30, static_cast<int>(small.shared_id))))
        << "a segment shorter than its rows";
    EXPECT_FALSE(send_message(view, segment_message(40, 30, -1))) << "no segment";
    EXPECT_TRUE(send_message(view, segment_message(40, 29, static_cast<int>(small.shared_id))));
    EXPECT_FALSE(
        send_raw(view, g_variant_new("(su)", "capture-ready", 40u), descriptor(40 * 30 * 4, all)))
        << "other parameters";
    // The same message made right is taken, so the refusals above are the checks' doing.
    auto fd = shell::gtk::frame_memfd(test_frame(40, 30));
    ASSERT_TRUE(fd) << fd.error();
    EXPECT_TRUE(send_raw(view, params(40, 30), *fd));
    auto seen = run_js(view, "return got.map((e) => e.payload.x);");
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, Json::parse("[2, 1]"));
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

// A shell of its own: after a refusal it sends no segment again.
class ShellFramesRefused : public ShellTest {};

// A segment the page cannot attach (gone before it looks) is refused; the frame reaches the
// page all the same, and the view paints again.
TEST_F(ShellFramesRefused, AFrameWhoseSegmentIsRefusedComesInAMemfd) {
    WebKitWebView* view = harness().open("frames", "listening.html", true);
    ASSERT_TRUE(view);
    ASSERT_TRUE(spin_until([] { return shell::gtk::testing::takes_frames(shell(), "frames"); }));
    core::BgrxFrame frame = segment_frame(333, 7);
    ASSERT_TRUE(frame.valid());
    // Rows of ours, and the id of a segment that no longer exists.
    frame = core::BgrxFrame{test_frame(333, 7).rows, 333, 7, frame.shared_id};
    ASSERT_TRUE(spin_until([&] {
        struct shmid_ds info {};
        return ::shmctl(static_cast<int>(frame.shared_id), IPC_STAT, &info) != 0;
    }));
    bool taken = false;
    shell().emit_with_frame("frames", "capture-ready", "{\"x\":9}", frame, [&] { taken = true; });
    ASSERT_TRUE(spin_until([&] { return taken; }));
    EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(view)));
    EXPECT_FALSE(shell::gtk::testing::frames_by_segment(shell()));
    ASSERT_TRUE(spin_until([&] {
        auto n = run_js(view, "return got.length;");
        return n && *n == Json(1);
    }));
    auto seen = run_js(view, frames_seen_js);
    ASSERT_TRUE(seen) << seen.error();
    EXPECT_EQ(*seen,
              Json::parse("[{\"x\":9,\"width\":333,\"height\":7,\"bytes\":9324,\"wrong\":0}]"));
}

}  // namespace
}  // namespace glimra::shell_test
