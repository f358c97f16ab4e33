// SPDX-License-Identifier: MIT
#include "app/output.hpp"

#include <ctime>
#include <filesystem>
#include <functional>
#include <future>
#include <utility>

#include "app/capture_flow.hpp"
#include "app/cli_capture.hpp"
#include "app/settings.hpp"
#include "core/image_format.hpp"
#include "core/png.hpp"
#include "core/png_encoder.hpp"
#include "core/save_name.hpp"
#include "platform/image_encoders.hpp"
#include "platform/replace_file.hpp"

namespace glimra::app {

namespace {

// Takes a finished image to the clipboard, to a file or to a waiting command line. For a
// selection, copy_image and save_image check the page's PNG against the frozen capture, offer it
// to a waiting command-line request and otherwise encode it anew. with_overlay_aside frames most
// of that work: it moves the overlay away on the main thread, runs the work on the calling thread,
// then hides the overlay or brings it back. Scrolling results need no such frame and go from
// app.state.scroll_result to the same clipboard and save functions.
CommandResult path_or_null(std::expected<std::optional<std::string>, std::string> saved) {
    if (!saved) {
        return std::unexpected(saved.error());
    }
    return *saved ? core::Json(**saved) : core::Json(nullptr);
}

// A null pointer is passed on as empty input, so missing data ends as a decoding error and is not
// dereferenced.
std::expected<core::RgbaImage, std::string> decoded(const core::SharedBytes& png) {
    const std::vector<std::uint8_t> none;
    return core::decode_png(png ? *png : none);
}

std::expected<void, std::string> put_on_clipboard(App& app, const core::RgbaImage& image,
                                                  core::SharedBytes png) {
    if (auto copied = app.platform.desktop.set_clipboard_image(image, std::move(png)); !copied) {
        return copied;
    }
    // The overlay is gone by now: without this nothing says the copy worked, unless the user
    // asked for no such note.
    if (app.settings.get().notify_after_copy) {
        app.platform.desktop.notify_replacing(copied_note(image.width, image.height));
    }
    return {};
}

}  // namespace

std::expected<core::SharedBytes, std::string> encoded_fast(const core::RgbaImage& image) {
    auto png = core::encode_png_fast(image);
    if (!png) {
        return std::unexpected(png.error());
    }
    return core::share_bytes(std::move(*png));
}

std::expected<core::ImageBounds, std::string> export_bounds(
    App& app, std::span<const std::uint8_t> page_png) {
    // The size is copied out inside read(), so nothing refers to the frozen capture once the call
    // has returned.
    const auto bounds = app.state.frozen_capture.read(
        [](const auto& frozen) -> std::expected<core::ImageBounds, std::string> {
            if (!frozen) return std::unexpected("nothing captured");
            return core::ImageBounds{frozen->width, frozen->height};
        });
    if (!bounds) {
        return bounds;
    }
    // Refused from the header while the overlay is still up, so its page shows why.
    const auto size = core::png_size(page_png);
    if (!size) {
        return std::unexpected(size.error());
    }
    // Each side is compared on its own. For a capture of 1920 x 1080, an image of 1920 x 1080
    // passes, while 1000 x 1081 is refused although it has fewer pixels.
    if (size->width > bounds->width || size->height > bounds->height) {
        return std::unexpected(
            "the image could not be read: " + std::to_string(size->width) + " x " +
            std::to_string(size->height) + " pixels is larger than the captured " +
            std::to_string(bounds->width) + " x " + std::to_string(bounds->height));
    }
    return bounds;
}

std::expected<Recompressed, std::string> recompressed(std::vector<std::uint8_t> page_png,
                                                      core::ImageBounds bounds) {
    // The exchange lets the page's bytes go as soon as they are decoded, before the new PNG takes
    // up memory. The bounds go to the decoder as well, in addition to the header check in
    // export_bounds.
    auto image = core::decode_png(std::exchange(page_png, {}), bounds);
    if (!image) {
        return std::unexpected(image.error());
    }
    auto fast = encoded_fast(*image);
    if (!fast) {
        return std::unexpected(fast.error());
    }
    return Recompressed{std::move(*image), std::move(*fast)};
}

platform::Notification copied_note(std::uint32_t width, std::uint32_t height) {
    return {
        .tag = "copy",
        .summary = "Glimra",
        .body = "Copied " + std::to_string(width) + " x " + std::to_string(height) +
                " to the clipboard",
        .expire = std::chrono::seconds(3),
    };
}

// localtime_r fills a struct of the caller's own, whereas localtime may share one static buffer
// between threads.
std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// Falls back from the pictures folder to the profile folder and then to the current directory, and
// adds "Glimra": a pictures folder of /data/pics gives /data/pics/Glimra. If the folder cannot be
// created its path is returned all the same, and the error is left to whoever writes there.
std::string save_folder(platform::Desktop& desktop) {
    std::string base = desktop.pictures_folder().value_or("");
    if (base.empty()) {
        base = desktop.profile_folder().value_or("");
    }
    if (base.empty()) {
        base = ".";
    }
    const std::filesystem::path folder = std::filesystem::path(base) / "Glimra";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

std::expected<void, std::string> copy_to_clipboard(App& app, const core::SharedBytes& png) {
    auto image = decoded(png);
    if (!image) {
        return std::unexpected(image.error());
    }
    // The PNG passed in goes to the clipboard as it is; decoding it only supplied the pixels and
    // the size for the note.
    return put_on_clipboard(app, *image, png);
}

// The name alone picks the format. A PNG is taken from the source ready-made, so its pixels are
// not asked for. Anything else needs the decoded image and becomes a JPEG or, in the remaining
// case, a lossless WebP.
std::expected<core::SharedBytes, std::string> file_bytes(const ImageToSave& source,
                                                         std::string_view path) {
    const auto format = core::format_for_name(path);
    if (format == core::ImageFormat::Png) return source.png();
    auto image = source.image();
    if (!image) return std::unexpected(image.error());
    auto bytes = format == core::ImageFormat::Jpeg ? platform::encode_jpeg(*image)
                                                   : platform::encode_webp_lossless(*image);
    if (!bytes) return std::unexpected(bytes.error());
    return core::share_bytes(std::move(*bytes));
}

std::expected<std::optional<std::string>, std::string> save_with_dialog(App& app,
                                                                        const ImageToSave& source,
                                                                        std::string_view prefix) {
    shell::SaveDialogOptions options{
        .title = "Save screenshot",
        .filter_name = "PNG image",
        .filter_extension = "png",
        .folder = effective_save_folder(app),
        .file_name = core::proposed_file_name(prefix, local_now()),
    };
    auto chosen = [&] {
        // Counts the dialog as open for just as long as save_dialog runs. The destructor lowers
        // the count on every way out of the lambda, an exception included.
        struct Open {
            std::atomic<int>& count;
            explicit Open(std::atomic<int>& c) : count(c) { ++count; }
            ~Open() { --count; }
        } open(app.dialogs_open);
        return app.shell.save_dialog(options);
    }();
    if (!chosen) {
        return std::unexpected(chosen.error());
    }
    // An empty inner optional means that no path was chosen. That is no error: it is returned as
    // success without a path, and path_or_null makes it a JSON null.
    if (!*chosen) {
        return std::nullopt;
    }
    auto bytes = file_bytes(source, **chosen);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    const std::vector<std::uint8_t> none;
    // A file already at the chosen path is replaced. save_numbered differs here: it goes on to the
    // next free name.
    if (auto written = platform::replace_file(**chosen, *bytes ? **bytes : none); !written) {
        return std::unexpected(written.error());
    }
    return *chosen;
}

namespace {

// Enough for every save of a long afternoon in one second's name.
constexpr unsigned max_numbered_tries = 10000;

}  // namespace

platform::Notification saved_note(const std::filesystem::path& path, bool copied) {
    return {
        .tag = "save",
        .summary = "Glimra",
        .body =
            "Saved " + path.filename().string() + (copied ? " and copied it to the clipboard" : ""),
        .open_folder = path.parent_path().string(),
    };
}

std::expected<std::string, std::string> save_without_asking(App& app, const ImageToSave& source) {
    return save_numbered(app, effective_save_folder(app), source);
}

// Makes one name from the pattern in the settings, and its extension fixes the format. The bytes
// are encoded once, before the loop, so an encoding error leaves no file behind and trying further
// numbers costs no new encoding.
std::expected<std::string, std::string> save_numbered(App& app, const std::string& into,
                                                      const ImageToSave& source) {
    const auto settings = app.settings.get();
    auto name = core::file_name_from_pattern(settings.file_name_pattern, local_now());
    if (!name) return std::unexpected(name.error());
    const std::string file = core::with_image_extension(*name);
    const std::filesystem::path folder = into;
    auto bytes = file_bytes(source, file);
    if (!bytes) return std::unexpected(bytes.error());
    const std::vector<std::uint8_t> none;
    for (unsigned n = 1; n <= max_numbered_tries; ++n) {
        const std::filesystem::path path = folder / core::numbered_name(file, n);
        auto created = platform::create_new_file(path.string(), *bytes ? **bytes : none);
        if (!created) return std::unexpected(created.error());
        // False means that the name is taken and the next number is tried; a real error has
        // already ended the search above.
        if (*created) return path.string();
    }
    return std::unexpected("every name for " + file + " in " + folder.string() + " is taken");
}

std::expected<std::optional<std::string>, std::string> save(
    App& app, const ImageToSave& source, std::string_view prefix,
    std::optional<platform::Notification>* note_later) {
    const auto settings = app.settings.get();
    std::optional<std::string> path;
    if (settings.save_without_asking) {
        auto saved = save_without_asking(app, source);
        if (!saved) return std::unexpected(saved.error());
        path = *saved;
    } else {
        auto saved = save_with_dialog(app, source, prefix);
        // An error and a dialog closed without a choice both end here, before the clipboard is
        // touched.
        if (!saved || !*saved) return saved;
        path = *saved;
    }
    bool copied = false;
    // The file is already written at this point. An error from the copy is returned to the caller,
    // and the saved file stays.
    if (settings.copy_after_save) {
        auto image = source.image();
        auto png = source.png();
        if (!image) return std::unexpected(image.error());
        if (!png) return std::unexpected(png.error());
        if (auto on = app.platform.desktop.set_clipboard_image(*image, *png); !on) {
            return std::unexpected(on.error());
        }
        copied = true;
        // A save without asking gets its own note, which mentions the copy, so a separate copy
        // note is sent only after the dialog.
        if (!settings.save_without_asking && settings.notify_after_copy) {
            app.platform.desktop.notify_replacing(copied_note(image->width, image->height));
        }
    }
    if (settings.save_without_asking) {
        // Without a place to leave the note it is shown at once, as happens for scrolling results.
        if (note_later) {
            *note_later = saved_note(*path, copied);
        } else {
            app.platform.desktop.notify_replacing(saved_note(*path, copied));
        }
    }
    return path;
}

// Call it from a background task: both run_on_main_and_wait calls block until the main thread has
// done its part. The work itself runs on the calling thread, so the main thread stays free while a
// dialog is open or an image is encoded.
CommandResult with_overlay_aside(App& app, NullMeans null_means,
                                 const std::function<CommandResult()>& work) {
    std::uint64_t capture = 0;
    run_on_main_and_wait(app, [&] {
        // The count identifies the capture this work belongs to. If it is 7 here and 8 after the
        // work, the overlay belongs to the newer capture and is left alone.
        capture = app.captures;
        if (set_overlay_aside(app)) app.aside_until_done = null_means == NullMeans::Done;
    });
    CommandResult result = work();
    // The result is tested first because an error has no value to look at. A value hides the
    // overlay and an error brings it back. Null depends on the caller: it hides the overlay under
    // Done and brings it back under Cancelled.
    const bool done = result && (!result->is_null() || null_means == NullMeans::Done);
    bool back = false;
    run_on_main_and_wait(app, [&] {
        if (app.captures != capture) return;  // a Print meanwhile: the overlay is its now
        if (done) {
            hide_overlay(app);
        } else {
            back = bring_overlay_back(app);
        }
    });
    // With the overlay back, the returned error can reach the user through its page. The
    // notification is for the case where the overlay did not return.
    if (!result && !back) {
        app.platform.desktop.notify("Glimra", "Something went wrong: " + result.error());
    }
    return result;
}

// The page hands over a PNG that is cheap to make (stored, not compressed); what reaches the
// clipboard or a file is encoded here, in parallel strips and as RGB when opaque.
namespace {

// The overlay of a `glimra capture --interactive`: its image goes where the command line said,
// whichever of copy and save the user chose. The page hears the file written, or null.
std::optional<CommandResult> for_command_line(App& app, std::vector<std::uint8_t>& png,
                                              core::ImageBounds bounds) {
    auto waiting = take_waiting_capture(app);
    // Nothing has been taken from png yet, so the caller can go on with it when no command line is
    // waiting.
    if (!waiting) return std::nullopt;
    return with_overlay_aside(app, NullMeans::Done, [&]() -> CommandResult {
        auto image = core::decode_png(std::exchange(png, {}), bounds);
        if (!image) {
            // The waiting command line has to be answered on this path as well, or it would not
            // learn that the image could not be read.
            waiting->done({.ok = false, .error = image.error()}, nullptr);
            return std::unexpected(image.error());
        }
        core::Json written = nullptr;
        std::optional<std::string> error;
        // The callback stores its outcome in the two locals above, and they are read straight
        // after deliver returns. This depends on deliver calling back before it returns.
        deliver(app, waiting->request, *image,
                [&](core::CaptureAnswer answer, core::SharedBytes bytes) {
                    if (!answer.ok) error = answer.error;
                    // Read before the answer is moved into done. If several files were written,
                    // the page hears of the first.
                    if (!answer.paths.empty()) written = answer.paths.front();
                    waiting->done(std::move(answer), std::move(bytes));
                });
        if (error) return std::unexpected(*error);
        return written;
    });
}

}  // namespace

CommandResult copy_image(App& app, std::vector<std::uint8_t> png) {
    const auto bounds = export_bounds(app, png);
    if (!bounds) {
        return std::unexpected(bounds.error());
    }
    if (auto routed = for_command_line(app, png, *bounds)) return *routed;
    // Shared by both branches below. It empties png, so it can run once per call; another try
    // needs the page to send the image again.
    const auto work = [&]() -> CommandResult {
        auto page = recompressed(std::exchange(png, {}), *bounds);
        if (!page) {
            return std::unexpected(page.error());
        }
        auto copied = put_on_clipboard(app, page->image, std::move(page->png));
        return copied ? CommandResult(nullptr) : CommandResult(std::unexpected(copied.error()));
    };
    if (app.platform.desktop.clipboard_needs_focus()) {
        // The overlay keeps the keyboard, and so the right to the clipboard, until it is owned;
        // on an error it stays for the user to try again.
        CommandResult result = work();
        if (result) run_on_main_and_wait(app, [&] { hide_overlay(app); });
        return result;
    }
    return with_overlay_aside(app, NullMeans::Done, work);
}

CommandResult save_image(App& app, std::vector<std::uint8_t> png) {
    const auto bounds = export_bounds(app, png);
    if (!bounds) {
        return std::unexpected(bounds.error());
    }
    if (auto routed = for_command_line(app, png, *bounds)) return *routed;
    // Told once the overlay is out of the way: a capture is refused until then, and the note
    // is what says the save is done.
    std::optional<platform::Notification> note;
    auto result = with_overlay_aside(app, NullMeans::Cancelled, [&]() -> CommandResult {
        // Declared before the encoding future, whose task refers to it. On an early exit, such as
        // a closed dialog, destroying the last copy of that future waits for the encoder, and only
        // then is the image destroyed.
        auto image = core::decode_png(std::exchange(png, {}), *bounds);
        if (!image) {
            return std::unexpected(image.error());
        }
        // Encoded while the user picks a path.
        auto encoding =
            std::async(std::launch::async, [&image] { return encoded_fast(*image); }).share();
        // The shared future lets png be asked for more than once, as when a PNG is saved and then
        // also copied. The first request waits for the encoder if it is still running.
        const ImageToSave source{
            .png = [encoding] { return encoding.get(); },
            .image = [&image]() -> std::expected<core::RgbaImage, std::string> { return *image; },
        };
        // A dialog closed without a choice becomes null here, which under NullMeans::Cancelled
        // brings the overlay back with the selection still unsaved.
        return path_or_null(save(app, source, core::region_prefix, &note));
    });
    if (note) app.platform.desktop.notify_replacing(*note);
    return result;
}

// Works from the stored result, not from bytes sent by a page. Nothing here clears it, so the same
// capture can be copied and then saved.
CommandResult copy_scroll_result(App& app) {
    const auto bytes = app.state.scroll_result.get();
    if (core::is_empty(bytes)) {
        return std::unexpected("no scrolling capture to copy");
    }
    auto copied = copy_to_clipboard(app, bytes);
    return copied ? CommandResult(nullptr) : CommandResult(std::unexpected(copied.error()));
}

CommandResult save_scroll_result(App& app) {
    const auto bytes = app.state.scroll_result.get();
    if (core::is_empty(bytes)) {
        return std::unexpected("no scrolling capture to save");
    }
    // The stored bytes are already a PNG and are shared as they are. They are decoded only when
    // save asks for pixels, for another file format or for the copy after saving.
    const ImageToSave source{
        .png = [&]() -> std::expected<core::SharedBytes, std::string> { return bytes; },
        .image = [&] { return decoded(bytes); },
    };
    return path_or_null(save(app, source, core::scroll_prefix));
}

}  // namespace glimra::app
