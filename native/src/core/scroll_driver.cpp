// SPDX-License-Identifier: MIT
#include "core/scroll_driver.hpp"

#include <algorithm>
#include <cmath>

#include "core/scroll_log_lines.hpp"

namespace glimra::core {

std::string_view method_name(ScrollMethod method) {
    return scroll_methods[static_cast<std::size_t>(method)].name;
}

std::int32_t next_step_size(std::uint32_t area_height, std::uint32_t offset, std::int32_t step,
                            std::int32_t cap) {
    const float per_unit = std::max(float(offset) / float(step), 1.0f);
    const float wanted = std::floor(scroll_step_aim * float(area_height) / per_unit);
    // NaN counts as 0; the comparisons keep the float inside int range before converting.
    if (!(wanted >= 1.0f)) return 1;
    if (wanted >= float(cap)) return cap;
    return static_cast<std::int32_t>(wanted);
}

PassPlan ScrollDriver::begin_pass(bool stop_requested, std::uint32_t image_height) {
    PassPlan plan;
    if (stop_requested) {
        plan.end = ScrollEnd::Esc;
        plan.log.push_back(log_stopped_with_esc());
        return plan;
    }
    if (image_height >= scroll_height_limit) {
        plan.end = ScrollEnd::HeightLimit;
        plan.log.push_back(log_height_limit());
        return plan;
    }
    m_step_used = m_step;
    if (m_manual) {
        plan.wait = scroll_timing::manual_wait;
    } else {
        plan.step = ScrollStep{method(), m_step};
        plan.wait = scroll_timing::step_wait;
    }
    return plan;
}

PassResult ScrollDriver::observe(const MatchOutcome& outcome) {
    PassResult result;
    if (m_manual) {
        observe_manual(outcome, result);
    } else {
        result.log.push_back(log_step(m_pass, method_name(method()), m_step_used, outcome));
        observe_auto(outcome, result);
    }
    if (!result.end && m_pass + 1 >= scroll_pass_limit) result.end = ScrollEnd::PassLimit;
    ++m_pass;
    return result;
}

void ScrollDriver::accept_rows(PassResult& result) {
    result.accept = true;
    m_moved = true;
    m_bottom = 0;
    m_retries = 0;
    m_manual_idle = std::chrono::milliseconds{0};
}

void ScrollDriver::observe_auto(const MatchOutcome& outcome, PassResult& result) {
    switch (outcome.kind) {
        case MatchKind::Rows:
            accept_rows(result);
            m_step = next_step_size(m_area_height, outcome.offset, m_step_used,
                                    scroll_methods[m_method].cap);
            return;
        case MatchKind::None:
            if (m_moved) {
                if (m_bottom == 0) {
                    m_bottom = 1;
                } else {
                    result.log.push_back(log_reached_bottom());
                    result.end = ScrollEnd::Bottom;
                }
                return;
            }
            if (m_method + 1 < scroll_methods.size()) {
                ++m_method;
                m_step = scroll_methods[m_method].first_step;
                result.log.push_back(log_trying(scroll_methods[m_method].name));
            } else {
                m_manual = true;
                result.log.push_back(log_switch_to_manual());
                result.hud_text = std::string(hud_manual);
            }
            return;
        case MatchKind::Unknown:
            result.reverse = ScrollStep{method(), -m_step};
            m_step = std::max(m_step / 2, 1);
            if (++m_retries > unknown_tolerated) {
                result.log.push_back(log_frames_unmatched());
                result.end = ScrollEnd::Unmatched;
            }
            return;
    }
}

void ScrollDriver::observe_manual(const MatchOutcome& outcome, PassResult& result) {
    switch (outcome.kind) {
        case MatchKind::Rows:
            accept_rows(result);
            return;
        case MatchKind::None:
            m_manual_idle += scroll_timing::manual_wait;
            if (m_moved && m_manual_idle >= scroll_timing::manual_idle_limit) {
                result.log.push_back(log_manual_idle());
                result.end = ScrollEnd::ManualIdle;
            }
            return;
        case MatchKind::Unknown:
            result.hud_text = std::string(hud_slower);
            return;
    }
}

std::string ScrollDriver::note() const {
    if (!m_moved) return std::string(note_not_moved);
    return m_manual ? std::string(note_manual) : std::string();
}

}  // namespace glimra::core
