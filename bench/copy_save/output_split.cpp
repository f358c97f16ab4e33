// SPDX-License-Identifier: MIT
#include "output_split.hpp"

namespace glimra::bench {

namespace {

using Marks = std::vector<ProbeLog::Mark>;
using Time = std::optional<Clock::time_point>;

// Turns the probe's marks and the bench's own millisecond readings for one copy or one save into
// rows of step times. Each step is the gap between two optional times, so a missing time empties
// only the rows that touch it and the others still stand. The bench's readings are offsets from a
// key press, so they are put back on the clock before they are set against a mark.
std::optional<double> between(Time a, Time b) {
    return a && b ? std::optional(ms_between(*a, *b)) : std::nullopt;
}

// An offset of 12.5 gives the moment 12.5 ms after t. The cast is needed because a fractional
// millisecond count does not convert to the clock's whole ticks by itself. An empty offset stays
// empty.
Time after(Clock::time_point t, std::optional<double> ms) {
    if (!ms) return std::nullopt;
    return t + std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double, std::milli>(*ms));
}

}  // namespace

// Six rows run end to start from Enter to xclip's answer, so when no time is missing they add up
// to the total. The toblob row lies inside to_native and must not be added again.
Split copy_split(const CopyTimes& t, const Marks& marks) {
    const Time enter = t.enter;
    const Time request = first_mark(marks, "ipc_request", t.enter);
    const Time hidden = first_mark(marks, "hide", t.enter);
    const Time set_begin = first_mark(marks, "clipboard_set_begin", t.enter);
    const Time set_end = first_mark(marks, "clipboard_set_end", t.enter);
    return {
        {"to_native", "Enter -> PNG body reaches native", between(enter, request)},
        {"toblob", "  of which canvas.toBlob (PNG encode)",
         first_value(marks, "export", "toblob", t.enter)},
        {"hide", "body -> overlay hidden", between(request, hidden)},
        {"decode", "hidden -> clipboard set (PNG decode)", between(hidden, set_begin)},
        {"set", "gtk_clipboard_set_with_data", between(set_begin, set_end)},
        {"owner", "clipboard set -> bench sees the owner",
         between(set_end, after(t.enter, t.owner))},
        {"xclip", "owner -> xclip returned the PNG",
         between(after(t.enter, t.owner), after(t.enter, t.read))},
        {"total", "total (Enter -> xclip has the PNG)", t.read},
    };
}

// Two key presses anchor the rows: marks up to dialog_begin are looked up from Ctrl+S, later ones
// from Return. The time between the dialog being seen and Return is in no row, and the total
// counts from Return, so only answer, open, write and seen add up to it.
Split save_split(const SaveTimes& t, const Marks& marks) {
    const Time asked = t.asked;
    const Time request = first_mark(marks, "ipc_request", t.asked);
    const Time hidden = first_mark(marks, "hide", t.asked);
    const Time run = first_mark(marks, "dialog_begin", t.asked);
    const Time answered = first_mark(marks, "dialog_end", t.enter);
    const Time opened = first_mark(marks, "file_open", t.enter);
    const Time closed = first_mark(marks, "file_closed", t.enter);
    return {
        {"to_native", "Ctrl+S -> PNG body reaches native", between(asked, request)},
        {"toblob", "  of which canvas.toBlob (PNG encode)",
         first_value(marks, "export", "toblob", t.asked)},
        {"hide", "body -> overlay hidden", between(request, hidden)},
        {"dialog_run", "hidden -> dialog runs", between(hidden, run)},
        {"dialog_shown", "dialog runs -> bench sees it mapped",
         between(run, after(t.asked, t.dialog))},
        {"answer", "Return -> dialog answers", between(Time(t.enter), answered)},
        {"open", "answer -> file opened", between(answered, opened)},
        {"write", "file opened -> closed (write)", between(opened, closed)},
        {"seen", "closed -> bench sees a complete PNG", between(closed, after(t.enter, t.written))},
        {"total", "total (Return -> file complete)", t.written},
    };
}

}  // namespace glimra::bench
