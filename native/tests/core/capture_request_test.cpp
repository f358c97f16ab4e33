// SPDX-License-Identifier: MIT
// `glimra capture`'s options, the request and answer lines, and the rectangles they check.
#include <gtest/gtest.h>

#include <vector>

#include "core/capture_request.hpp"
#include "core/command_line.hpp"

namespace glimra::core {
namespace {

// Checks how the arguments of a capture become a CaptureRequest, how requests and answers pass
// through one line of JSON, and the rectangle arithmetic. This helper lets a test write its
// arguments as a braced list; the result holds either the request or an error text. The command
// line test goes one level up, where a refused capture turns into the Usage action carrying the
// same kind of text.
std::expected<CaptureRequest, std::string> parse(std::vector<std::string_view> args) {
    return parse_capture_args(args);
}

TEST(CaptureRequest, OptionsAndWhatTheyMean) {
    using namespace std::chrono_literals;
    // No arguments at all is valid and equals a default-built request.
    EXPECT_EQ(parse({}).value(), CaptureRequest{});
    EXPECT_EQ(parse({"--full"}).value().source, CaptureSource::Full);
    // The delay is given in seconds with a fraction and held in milliseconds: 2.5 becomes 2500.
    const auto monitor = parse({"--monitor", "1", "--clipboard", "--delay", "2.5"}).value();
    EXPECT_EQ(monitor.source, CaptureSource::Monitor);
    EXPECT_EQ(monitor.monitor, 1u);
    EXPECT_TRUE(monitor.clipboard);
    EXPECT_EQ(monitor.delay, 2500ms);
    // The text puts the size first and the Rect puts the position first, so 640x480+10+20 becomes
    // {10, 20, 640, 480}. Repeated --output options add up in the order given.
    const auto area = parse({"--area", "640x480+10+20", "--output", "/a.png", "--output", "-"});
    ASSERT_TRUE(area) << area.error();
    EXPECT_EQ(area->source, CaptureSource::Area);
    EXPECT_EQ(area->area, (Rect{10, 20, 640, 480}));
    EXPECT_EQ(area->outputs, (std::vector<std::string>{"/a.png", "-"}));
    const auto window = parse({"--window", "--no-frame"}).value();
    EXPECT_EQ(window.source, CaptureSource::Window);
    EXPECT_FALSE(window.frame);
    EXPECT_TRUE(parse({"--window"}).value().frame);
    EXPECT_EQ(parse({"--interactive"}).value().source, CaptureSource::Interactive);
    EXPECT_EQ(parse({"--monitor-under-pointer"}).value().source,
              CaptureSource::MonitorUnderPointer);
}

TEST(CaptureRequest, UsageErrorsSayWhatIsWrong) {
    // Several files may be named, but "-" only once. "nan" needs care because every ordering
    // comparison with it is false, so a check such as d < 0 alone would let it pass.
    const struct {
        std::vector<std::string_view> args;
        std::string_view says;
    } cases[] = {
        {{"--full", "--window"}, "two things"},
        {{"--monitor"}, "--monitor takes"},
        {{"--monitor", "-1"}, "--monitor takes"},
        {{"--monitor", "x"}, "--monitor takes"},
        {{"--area", "10x10"}, "--area takes"},
        {{"--area", "0x10+0+0"}, "--area takes"},
        {{"--area", "10x10+-1+0"}, "--area takes"},
        {{"--area", "10x10+1+2+3"}, "--area takes"},
        {{"--delay", "-1"}, "--delay takes"},
        {{"--delay", "nan"}, "--delay takes"},
        {{"--delay", "9999"}, "--delay takes"},
        {{"--output"}, "--output takes"},
        {{"--no-frame"}, "--no-frame goes with --window"},
        {{"--output", "-", "--output", "-"}, "standard output"},
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
    };
    for (const auto& c : cases) {
        const auto got = parse(c.args);
        // Reading args[0] is fine as each row has at least one argument.
        ASSERT_FALSE(got) << c.args.size() << " " << c.args[0];
        EXPECT_NE(got.error().find(c.says), std::string::npos) << got.error();
        EXPECT_TRUE(got.error().starts_with("glimra capture: ")) << got.error();
    }
}

TEST(CaptureRequest, TheCommandLineTakesCaptureFirstAndUsageErrorsAreExitCodeTwo) {
    std::vector<std::string_view> args{"capture", "--area", "5x5+1+1"};
    const auto line = parse_command_line(args);
    EXPECT_EQ(line.action, CommandLineAction::Capture);
    EXPECT_EQ(line.request.area, (Rect{1, 1, 5, 5}));
    std::vector<std::string_view> bad{"capture", "--monitor"};
    const auto refused = parse_command_line(bad);
    EXPECT_EQ(refused.action, CommandLineAction::Usage);
    // The capture error keeps its own prefix instead of the "unknown argument" wording used for
    // other refusals.
    EXPECT_TRUE(usage_error(refused).starts_with("glimra capture: --monitor takes"));
    EXPECT_NE(help_text().find("--monitor-under-pointer"), std::string::npos);
}

TEST(CaptureRequest, RequestAndAnswerLinesRoundTrip) {
    CaptureRequest r;
    r.source = CaptureSource::Window;
    // Differs from the default of true, so a field lost on the way would show in the comparison.
    r.frame = false;
    r.delay = std::chrono::milliseconds(1500);
    r.outputs = {"/tmp/a b.png", "-"};
    r.clipboard = true;
    const auto line = request_json(r);
    // One message is one line, so a raw line break inside it would cut it in two. The answer below
    // has a line break in a path, which must therefore be written as an escape and restored on
    // reading.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(request_from_json(line).value(), r);
    // An empty object is refused instead of being filled with defaults, and so is a source number
    // outside the known ones.
    for (std::string_view bad : {"", "[]", "{}", R"({"source":99})", "not json"}) {
        EXPECT_FALSE(request_from_json(bad)) << bad;
    }
    const CaptureAnswer answer{true, "", {"/x\ny.png"}, true};
    const auto text = answer_json(answer);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(answer_from_json(text).value(), answer);
}

TEST(CaptureRequest, Rectangles) {
    // The monitors sit side by side with different heights: the right edge is 1280 + 1920 = 3200
    // and the height is the larger, 1080. The box thus covers a strip below the first monitor that
    // no screen shows.
    const std::vector<Rect> monitors{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    EXPECT_EQ(bounding_rect(monitors), (Rect{0, 0, 3200, 1080}));
    // Shared edges count as inside. Moved right by 1, the same rectangle ends at 11, past 10, and
    // is refused.
    EXPECT_TRUE(contains(Rect{0, 0, 10, 10}, Rect{0, 0, 10, 10}));
    EXPECT_FALSE(contains(Rect{0, 0, 10, 10}, Rect{1, 0, 10, 10}));
    EXPECT_FALSE(contains(Rect{0, 0, 10, 10}, Rect{-1, 0, 2, 2}));
}

}  // namespace
}  // namespace glimra::core
