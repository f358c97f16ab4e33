// SPDX-License-Identifier: MIT
#pragma once
// The scrolling capture's decisions, without a clock or a desktop: the caller runs each pass
// as it is told and reports what the match saw.
//
//   ScrollDriver driver(area_height);
//   for (;;) {
//       PassPlan plan = driver.begin_pass(stop_requested, image_height);
//       if (plan.end) break;                    // plan.log holds the reason's line
//       if (plan.step) scroll(*plan.step);  sleep(plan.wait);  grab until settled, match;
//       PassResult r = driver.observe(outcome);
//       if (r.accept) append + new reference;  if (r.reverse) scroll back, settle;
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
// After a step the area is grabbed every settle_interval until two grabs in a row are equal:
// it has settled. A frame still equal to the one before the step is taken only once
// settle_quiet has passed (the window may not have started moving yet), and whatever shows
// at settle_limit is taken (a window that animates or repaints for ever).
inline constexpr milliseconds settle_interval{20};
inline constexpr milliseconds settle_quiet{150};
// Until the page has moved once, a window slow to answer (a busy machine) must not be taken for
// one that ignores the wheel: the first steps wait as long as a fixed wait did.
inline constexpr milliseconds first_settle_quiet{350};
inline constexpr milliseconds settle_limit{1500};
inline constexpr milliseconds manual_wait{180};
inline constexpr milliseconds key_pause{12};  // after each arrow-key press
inline constexpr milliseconds manual_idle_limit{4000};
// In manual mode with nothing moved at all, the user has gone or the window cannot scroll.
inline constexpr milliseconds manual_untouched_limit{60000};
}  // namespace scroll_timing

inline constexpr std::uint32_t scroll_pass_limit = 2000;
inline constexpr std::int32_t wheel_delta_per_notch = -120;
inline constexpr float scroll_step_aim = 0.6f;  // of the moving rows, per step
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

// What stops the capture on this desktop: Esc where it can be bound, else the capture key (a
// second `glimra --capture`) or the tray.
enum class StopKey : std::uint8_t { Esc, CaptureKey };

inline constexpr std::string_view hud_auto = "Auto-scrolling\u2026 press Esc to stop";
inline constexpr std::string_view hud_manual =
    "Couldn't scroll this window. Scroll it yourself, then press Esc";
inline constexpr std::string_view hud_slower = "Scroll a little slower\u2026 press Esc when done";

// The pill's texts for `stop`; progress counts the rows so far.
std::string hud_auto_text(StopKey stop);
std::string hud_manual_text(StopKey stop);
std::string hud_slower_text(StopKey stop);
std::string hud_progress(StopKey stop, bool manual, std::uint32_t rows);
std::string hud_height_limit(std::uint32_t rows);

inline constexpr std::string_view note_manual =
    "Auto-scroll didn't work in this window, so this was stitched from your own scrolling.";
inline constexpr std::string_view note_not_moved =
    "The page didn't scroll, so this is just the visible part. Try clicking inside the page once "
    "before capturing, or scroll it yourself when the prompt appears.";
inline constexpr std::string_view note_animated =
    "The window kept changing while it scrolled (an animation?), so its frames could not be "
    "matched: this is just the visible part.";
inline constexpr std::string_view note_untouched =
    "Nothing moved for a minute, so this is just the visible part.";

// One scroll of `units` notches or key presses; negative scrolls up.
struct ScrollStep {
    ScrollMethod method = ScrollMethod::Wheel;
    std::int32_t units = 0;
    bool operator==(const ScrollStep&) const = default;
};

enum class ScrollEnd { Esc, Request, Quit, HeightLimit, Bottom, Unmatched, ManualIdle, PassLimit };

// Why the capture is asked to stop, if it is.
enum class StopBy : std::uint8_t { Nothing, Esc, Request, Quit };

struct PassPlan {
    std::optional<ScrollEnd> end;  // stop before this pass
    std::optional<ScrollStep> step;
    std::chrono::milliseconds wait{0};  // after the step, before the grab
    std::vector<std::string> log;
};

struct PassResult {
    bool accept = false;                // append the new rows and take the frame as the reference
    std::optional<ScrollStep> reverse;  // scroll back, then let the area settle
    // Manual only: the frame matched nothing, the user moved further than the area; its rows
    // go in after a gap.
    bool jump = false;
    std::optional<std::string> hud_text;
    std::optional<ScrollEnd> end;
    std::vector<std::string> log;
};

// Step size after a Rows(offset) seen with `step`: aims at 60 % of the moving rows per step.
std::int32_t next_step_size(std::uint32_t area_height, std::uint32_t offset, std::int32_t step,
                            std::int32_t cap);

class ScrollDriver {
public:
    explicit ScrollDriver(std::uint32_t area_height, StopKey stop = StopKey::Esc)
        : m_area_height(area_height), m_stop(stop) {}

    PassPlan begin_pass(StopBy stop, std::uint32_t image_height);
    PassPlan begin_pass(bool stop_requested, std::uint32_t image_height) {
        return begin_pass(stop_requested ? StopBy::Esc : StopBy::Nothing, image_height);
    }
    // `took`: how long the pass took, for the manual idle limits.
    PassResult observe(const MatchOutcome& outcome,
                       std::chrono::milliseconds took = scroll_timing::manual_wait);
    // The rows that move (the area less its fixed bands), which the step size aims at.
    void set_moving_height(std::uint32_t rows) { m_area_height = rows; }
    // A manual jump went in after row `row` of the result.
    void note_jump(std::uint32_t row) { m_jumps.push_back(row); }

    [[nodiscard]] bool manual() const { return m_manual; }
    [[nodiscard]] bool moved() const { return m_moved; }
    [[nodiscard]] ScrollMethod method() const { return scroll_methods[m_method].method; }
    [[nodiscard]] std::int32_t step_size() const { return m_step; }
    [[nodiscard]] std::uint32_t pass() const { return m_pass; }
    // The preview's note for the capture as it stands, with the result's height.
    [[nodiscard]] std::string note(std::uint32_t result_height = 0) const;

private:
    void observe_auto(const MatchOutcome& outcome, PassResult& result);
    void observe_manual(const MatchOutcome& outcome, PassResult& result,
                        std::chrono::milliseconds took);
    void accept_rows(PassResult& result);

    std::uint32_t m_area_height;
    StopKey m_stop;
    std::optional<ScrollEnd> m_end;
    std::uint32_t m_limit_rows = 0;
    std::vector<std::uint32_t> m_jumps;
    std::chrono::milliseconds m_manual_untouched{0};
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
