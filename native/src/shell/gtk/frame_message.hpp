// SPDX-License-Identifier: MIT
#pragma once
// The message that hands the overlay page a frozen frame in shared memory, as the program
// sends it and the web process extension (web_extension/) takes it. Constants only: the
// extension's side cannot include the program's WebKit headers.
#include <fcntl.h>

#include <string_view>

namespace glimra::shell::gtk::frame_message {

// Program -> page: (event, payload JSON, width, height) with one memfd of the frame's
// B,G,R,X rows; the page gets them as R,G,B,255.
inline constexpr const char* name = "glimra-frame";
inline constexpr const char* parameters_type = "(ssuu)";
// The same with the rows at the start of a System V shared memory segment of the program's
// (X11: the grab's own, which nothing writes into while the frame is held): (event, payload
// JSON, width, height, segment id), no descriptor. The page attaches it read-only for its one
// copy, so the rows are not written into a memfd first (about 27 ms per 4K frame).
inline constexpr const char* segment_name = "glimra-frame-segment";
inline constexpr const char* segment_parameters_type = "(ssuui)";
// Page -> program, the answer: whether the page got the frame.
inline constexpr const char* taken = "glimra-frame-taken";
// Page -> program when a page comes up in a web process that has the extension.
inline constexpr const char* hello = "glimra-frames";
inline constexpr int required_seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
inline constexpr std::string_view page_origin = "app://localhost/";
// The bridge's dispatcher; the frame is the payload's `pixels`: width, height and data, the
// RGBA rows as a Uint8ClampedArray, and `release`, a function the page calls once it has put
// the rows where it keeps them: their memory goes then, and the data reads as zeros.
inline constexpr const char* page_dispatch = "__glimraDispatch";
inline constexpr const char* payload_key = "pixels";
inline constexpr const char* release_key = "release";

}  // namespace glimra::shell::gtk::frame_message
