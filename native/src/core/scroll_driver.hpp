// SPDX-License-Identifier: MIT
#pragma once
// The scrolling capture's decisions, without a clock or a desktop: the caller runs each pass
// as it is told and reports what the match saw.
//
//   ScrollDriver driver(area_height);
//   for (;;) {
//       PassPlan plan = driver.begin_pass(stop_requested, image_height);
//       if (plan.end) break;                    // plan.log holds the reason's line
//       if (plan.step) scroll(*plan.step);  sleep(plan.wait);  grab, match;
//       PassResult r = driver.observe(outcome);
//       if (r.accept) append + new reference;  if (r.reverse) scroll back, sleep(step_wait);
//       if (r.end) break;
//   }
//   driver.note()                                 the text the preview shows afterwards
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/frame_match.hpp"
#include "core/limits.hpp"  // scroll_height_limit

namespace glimra::core {

namespace scroll_timing {
using std::chrono::milliseconds;
inline constexpr milliseconds modifier_settle{250};  // before watching the modifier keys
inline constexpr milliseconds modifier_poll{30};
inline constexpr milliseconds modifier_give_up{2000};  // after the settle wait
inline constexpr milliseconds front_settle{150};       // after bringing the target forward
inline constexpr milliseconds step_wait{350};          // after every automatic or reverse step
inline constexpr milliseconds manual_wait{180};
inline constexpr milliseconds key_pause{12};  // after each arrow-key press
inline constexpr milliseconds manual_idle_limit{4000};
}  // namespace scroll_timing

inline constexpr std::uint32_t scroll_pass_limit = 2000;
inline constexpr std::int32_t wheel_delta_per_notch = -120;
inline constexpr float scroll_step_aim = 0.45f;  // of the area height, per step
inline constexpr int unknown_tolerated = 3;

enum class ScrollMethod : std::uint8_t { Wheel, PostedWheel, Keys };

struct ScrollMethodRow {
    ScrollMethod method;
    std::string_view name;    // as the log writes it
    std::int32_t first_step;  // step size when the method takes over
    std::int32_t cap;
};

// Tried in this order.
inline constexpr std::array<ScrollMethodRow, 3> scroll_methods{{
    {ScrollMethod::Wheel, "Wheel", 2, 10},
    {ScrollMethod::PostedWheel, "PostedWheel", 2, 10},
    {ScrollMethod::Keys, "Keys", 4, 40},
}};

std::string_view method_name(ScrollMethod method);

inline constexpr std::string_view hud_auto = "Auto-scrolling\u2026 press Esc to stop";
inline constexpr std::string_view hud_manual =
    "Couldn't scroll this window. Scroll it yourself, then press Esc";
inline constexpr std::string_view hud_slower = "Scroll a little slower\u2026 press Esc when done";

inline constexpr std::string_view note_manual =
    "Auto-scroll didn't work in this window, so this was stitched from your own scrolling.";
inline constexpr std::string_view note_not_moved =
    "The page didn't scroll, so this is just the visible part. Try clicking inside the page once "
    "before capturing, or scroll it yourself when the prompt appears.";

// One scroll of `units` notches or key presses; negative scrolls up.
struct ScrollStep {
    ScrollMethod method = ScrollMethod::Wheel;
    std::int32_t units = 0;
    bool operator==(const ScrollStep&) const = default;
};

enum class ScrollEnd { Esc, HeightLimit, Bottom, Unmatched, ManualIdle, PassLimit };

struct PassPlan {
    std::optional<ScrollEnd> end;  // stop before this pass
    std::optional<ScrollStep> step;
    std::chrono::milliseconds wait{0};  // after the step, before the grab
    std::vector<std::string> log;
};

struct PassResult {
    bool accept = false;                // append the new rows and take the frame as the reference
    std::optional<ScrollStep> reverse;  // scroll back, then wait step_wait
    std::optional<std::string> hud_text;
    std::optional<ScrollEnd> end;
    std::vector<std::string> log;
};

// Step size after a Rows(offset) seen with `step`: aims at 45 % of the area per step.
std::int32_t next_step_size(std::uint32_t area_height, std::uint32_t offset, std::int32_t step,
                            std::int32_t cap);

class ScrollDriver {
public:
    explicit ScrollDriver(std::uint32_t area_height) : m_area_height(area_height) {}

    PassPlan begin_pass(bool stop_requested, std::uint32_t image_height);
    PassResult observe(const MatchOutcome& outcome);

    [[nodiscard]] bool manual() const { return m_manual; }
    [[nodiscard]] bool moved() const { return m_moved; }
    [[nodiscard]] ScrollMethod method() const { return scroll_methods[m_method].method; }
    [[nodiscard]] std::int32_t step_size() const { return m_step; }
    [[nodiscard]] std::uint32_t pass() const { return m_pass; }
    // The preview's note for the capture as it stands.
    [[nodiscard]] std::string note() const;

private:
    void observe_auto(const MatchOutcome& outcome, PassResult& result);
    void observe_manual(const MatchOutcome& outcome, PassResult& result);
    void accept_rows(PassResult& result);

    std::uint32_t m_area_height;
    std::size_t m_method = 0;  // index into scroll_methods while automatic
    std::int32_t m_step = scroll_methods[0].first_step;
    std::int32_t m_step_used = 0;
    bool m_manual = false;
    bool m_moved = false;
    int m_bottom = 0;
    int m_retries = 0;
    std::chrono::milliseconds m_manual_idle{0};
    std::uint32_t m_pass = 0;
};

}  // namespace glimra::core
