// SPDX-License-Identifier: MIT
#include "app/copy_text.hpp"

#include <utility>

#include "core/png.hpp"
#include "core/text_prep.hpp"

namespace glimra::app {

// Turns the PNG of a selection into clipboard text in one pass: decode, recognise, tidy, count the
// lines, copy, notify. The pass runs inside with_overlay_aside, so an error from any step asks for
// the overlay back, while a finished pass hides it.
platform::Notification text_copied_note(std::size_t lines) {
    return {
        .tag = "copy",
        .summary = "Glimra",
        .body = lines == 0 ? std::string("No text found in the area")
                           : "Copied " + std::to_string(lines) +
                                 (lines == 1 ? " line of text" : " lines of text"),
        .expire = std::chrono::seconds(3),
    };
}

CommandResult copy_text(App& app, std::vector<std::uint8_t> png) {
    auto* reader = app.platform.text;
    if (reader == nullptr) {
        return std::unexpected("text recognition is not available here");
    }
    return with_overlay_aside(app, NullMeans::Done, [&]() -> CommandResult {
        // The exchange empties the caller's vector, so the compressed bytes are freed after
        // decoding and not kept through the recognition.
        auto image = core::decode_png(std::exchange(png, {}));
        if (!image) {
            return std::unexpected(image.error());
        }
        auto read = reader->read_text(*image);
        if (!read) {
            return std::unexpected(read.error());
        }
        const std::string text = core::tidy_text(*read);
        const std::size_t lines = core::text_line_count(text);
        // Nothing found leaves the clipboard as it was; the note says so.
        if (lines > 0) {
            if (auto copied = app.platform.desktop.set_clipboard_text(text); !copied) {
                return std::unexpected(copied.error());
            }
        }
        app.platform.desktop.notify_replacing(text_copied_note(lines));
        // Finding no text ends here too: null counts as finished under NullMeans::Done, so the
        // overlay goes away in both cases.
        return nullptr;
    });
}

}  // namespace glimra::app
