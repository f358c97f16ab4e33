// SPDX-License-Identifier: MIT
#include "core/scroll_driver.hpp"

#include <algorithm>
#include <cmath>

#include "core/scroll_log_lines.hpp"

namespace glimra::core {

// Decides, pass by pass, how a scrolling capture goes on, and words its messages. Each pass starts
// with a plan that either ends the capture or gives a scroll step or a wait; the caller carries it
// out and reports the match, which is judged by automatic or manual rules. The two calls must
// alternate, because the plan records the step size that the report is judged by. Whether anything
// has moved, the current method and the retry counts carry over between passes, and the closing
// note is put together from that state. Method names are looked up by enum value, so the table
// must keep the enum's order.
std::string_view method_name(ScrollMethod method) {
    return scroll_methods[static_cast<std::size_t>(method)].name;
}

std::int32_t next_step_size(std::uint32_t area_height, std::uint32_t offset, std::int32_t step,
                            std::int32_t cap) {
    // Rows moved per unit, taken as at least 1. An offset of 200 from step 2 is 100 per unit, so a
    // height of 1000 wants 600 rows, or 6 units.
    const float per_unit = std::max(float(offset) / float(step), 1.0f);
    const float wanted = std::floor(scroll_step_aim * float(area_height) / per_unit);
    // NaN counts as 0; the comparisons keep the float inside int range before converting.
    if (!(wanted >= 1.0f)) return 1;
    if (wanted >= float(cap)) return cap;
    return static_cast<std::int32_t>(wanted);
}

namespace {

std::string_view stop_phrase(StopKey stop) {
    return stop == StopKey::Esc ? "press Esc to stop"
                                : "press your capture key or the tray icon to stop";
}

std::string_view done_phrase(StopKey stop) {
    return stop == StopKey::Esc ? "press Esc" : "press your capture key or the tray icon";
}

}  // namespace

std::string hud_auto_text(StopKey stop) {
    return "Auto-scrolling\u2026 " + std::string(stop_phrase(stop));
}

std::string hud_manual_text(StopKey stop) {
    return "Couldn't scroll this window. Scroll it yourself, then " +
           std::string(done_phrase(stop));
}

std::string hud_slower_text(StopKey stop) {
    return "Scroll a little slower\u2026 " + std::string(done_phrase(stop)) + " when done";
}

// The manual form ends in "when done", as in "840 rows, press Esc when done"; the automatic form
// ends with the stop phrase alone.
std::string hud_progress(StopKey stop, bool manual, std::uint32_t rows) {
    return std::string(manual ? "Stitching your scrolling\u2026 " : "Auto-scrolling\u2026 ") +
           std::to_string(rows) + " rows, " +
           std::string(manual ? done_phrase(stop) : stop_phrase(stop)) +
           (manual ? " when done" : "");
}

std::string hud_height_limit(std::uint32_t rows) {
    return "Height limit reached at " + std::to_string(rows) + " rows, finishing\u2026";
}

PassPlan ScrollDriver::begin_pass(StopBy stop, std::uint32_t image_height) {
    PassPlan plan;
    switch (stop) {
        case StopBy::Nothing:
            break;
        case StopBy::Esc:
            plan.end = ScrollEnd::Esc;
            plan.log.push_back(log_stopped_with_esc());
            break;
        case StopBy::Request:
            plan.end = ScrollEnd::Request;
            plan.log.push_back(log_stopped_by_request());
            break;
        case StopBy::Quit:
            plan.end = ScrollEnd::Quit;
            plan.log.push_back(log_stopped_by_quit());
            break;
    }
    // A stop that was asked for takes precedence over the height limit, so the limit is tested
    // only when no end is set yet.
    if (!plan.end && image_height >= scroll_height_limit) {
        plan.end = ScrollEnd::HeightLimit;
        // Kept for note(), which quotes the height at which the limit was met.
        m_limit_rows = image_height;
        plan.log.push_back(log_height_limit(image_height));
    }
    // An ending plan carries no step and no wait, and the step bookkeeping below stays as it was.
    if (plan.end) {
        m_end = plan.end;
        return plan;
    }
    // observe() changes m_step for the next pass, but still needs the size used in this one for
    // the log and for the rows per unit.
    m_step_used = m_step;
    if (m_manual) {
        plan.wait = scroll_timing::manual_wait;
    } else {
        plan.step = ScrollStep{method(), m_step};
    }
    return plan;
}

PassResult ScrollDriver::observe(const MatchOutcome& outcome, std::chrono::milliseconds took) {
    PassResult result;
    if (m_manual) {
        observe_manual(outcome, result, took);
    } else {
        // Logged before the outcome is handled, since observe_auto() may switch to another method
        // and the line must name the one just used.
        result.log.push_back(log_step(m_pass, method_name(method()), m_step_used, outcome));
        observe_auto(outcome, result);
    }
    // m_pass counts from 0, so index 1999 is the 2000th and last pass. An end that is already set
    // keeps its reason.
    if (!result.end && m_pass + 1 >= scroll_pass_limit) result.end = ScrollEnd::PassLimit;
    if (result.end) m_end = result.end;
    ++m_pass;
    return result;
}

// New rows clear the bottom, retry and idle counts, so those limits apply to the stretch since the
// last accepted rows. m_moved stays true for the rest of the capture.
void ScrollDriver::accept_rows(PassResult& result) {
    result.accept = true;
    m_moved = true;
    m_bottom = 0;
    m_retries = 0;
    m_manual_idle = std::chrono::milliseconds{0};
}

void ScrollDriver::observe_auto(const MatchOutcome& outcome, PassResult& result) {
    switch (outcome.kind) {
        // With height 1000, an offset of 4 from step 2 suggests 300 units; the wheel's cap cuts
        // that to 10 and the doubling rule to 4.
        case MatchKind::Rows:
            accept_rows(result);
            // At most twice the last step: a frame grabbed as a smooth scroll began shows a
            // few rows only, and the step they suggest would overshoot the area.
            m_step = std::min(next_step_size(m_area_height, outcome.offset, m_step_used,
                                             scroll_methods[m_method].cap),
                              std::max(2 * m_step_used, 2));
            return;
        case MatchKind::None:
            // Once the page has moved, the method is never changed. The first unmoved frame only
            // sets m_bottom, and a second one with no new rows in between means the bottom.
            if (m_moved) {
                if (m_bottom == 0) {
                    m_bottom = 1;
                } else {
                    result.log.push_back(log_reached_bottom());
                    result.end = ScrollEnd::Bottom;
                }
                return;
            }
            // Nothing has moved yet, so the next method in the table gets its turn; after the last
            // one the user has to scroll.
            if (m_method + 1 < scroll_methods.size()) {
                ++m_method;
                // A unit is a notch for one method and a key press for another, so the size starts
                // afresh instead of carrying over.
                m_step = scroll_methods[m_method].first_step;
                result.log.push_back(log_trying(scroll_methods[m_method].name));
            } else {
                // Nothing sets this back, so the capture stays manual to its end.
                m_manual = true;
                result.log.push_back(log_switch_to_manual());
                result.hud_text = hud_manual_text(m_stop);
            }
            return;
        case MatchKind::Unknown:
            // The reverse must be taken before the step is halved, to undo the full distance: step
            // 6 gives a reverse of -6 and a next step of 3.
            result.reverse = ScrollStep{method(), -m_step};
            m_step = std::max(m_step / 2, 1);
            // Three failures are tolerated and the fourth without new rows ends the capture; a
            // None in between does not reset the count.
            if (++m_retries > unknown_tolerated) {
                result.log.push_back(log_frames_unmatched());
                result.end = ScrollEnd::Unmatched;
            }
            return;
    }
}

void ScrollDriver::observe_manual(const MatchOutcome& outcome, PassResult& result,
                                  std::chrono::milliseconds took) {
    switch (outcome.kind) {
        case MatchKind::Rows:
            accept_rows(result);
            return;
        case MatchKind::None:
            // Pass times add up until rows are accepted. At the default 180 ms a pass, the 4000 ms
            // limit is reached on the 23rd idle pass.
            m_manual_idle += took;
            if (m_moved && m_manual_idle >= scroll_timing::manual_idle_limit) {
                result.log.push_back(log_manual_idle());
                result.end = ScrollEnd::ManualIdle;
            } else if (!m_moved && m_manual_idle >= scroll_timing::manual_untouched_limit) {
                result.log.push_back(log_manual_untouched());
                result.end = ScrollEnd::ManualIdle;
            }
            return;
        case MatchKind::Unknown:
            // The frame has settled and lines up with nothing: the user scrolled further than
            // the area. Its rows go in after a gap, and the note says where.
            accept_rows(result);
            // Set along with accept, so the frame still becomes the reference and later frames are
            // matched against it.
            result.jump = true;
            result.hud_text = hud_slower_text(m_stop);
            return;
    }
}

std::string ScrollDriver::note(std::uint32_t result_height) const {
    std::string text;
    // The order matters: an unmatched end has wording for both moved and unmoved captures, and the
    // untouched case must come before the general unmoved one, which would also match it.
    if (m_end == ScrollEnd::Unmatched) {
        text = m_moved ? "The capture ended early, after " + std::to_string(result_height) +
                             " rows: the window kept changing while it scrolled (an "
                             "animation?), so its frames stopped matching."
                       : std::string(note_animated);
    } else if (m_end == ScrollEnd::ManualIdle && !m_moved) {
        text = note_untouched;
    } else if (!m_moved) {
        text = note_not_moved;
    } else if (m_manual) {
        text = note_manual;
    }
    // Height limit and gaps are added to whatever text is there, so a manual capture can carry up
    // to three remarks.
    if (m_end == ScrollEnd::HeightLimit) {
        if (!text.empty()) text += ' ';
        text += "The capture stopped at the height limit, after " + std::to_string(m_limit_rows) +
                " rows: the page goes on below.";
    }
    if (!m_jumps.empty()) {
        if (!text.empty()) text += ' ';
        text += "Rows are missing after row";
        text += m_jumps.size() > 1 ? "s " : " ";
        for (std::size_t i = 0; i < m_jumps.size(); ++i) {
            // Commas separate the rows except before the last: three jumps read "rows 120, 480 and
            // 900".
            if (i > 0) text += i + 1 == m_jumps.size() ? " and " : ", ";
            text += std::to_string(m_jumps[i]);
        }
        text += ": the page moved further than the area between two frames.";
    }
    return text;
}

}  // namespace glimra::core
