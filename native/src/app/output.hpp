// SPDX-License-Identifier: MIT
#pragma once
// Copying finished images to the clipboard and saving them through the save dialog.
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "core/bytes.hpp"
#include "core/commands.hpp"
#include "core/png.hpp"

namespace glimra::app {

using CommandResult = std::expected<core::Json, std::string>;

// The local date and time now.
std::tm local_now();

// The "Glimra" folder under Pictures (then the home folder, then "."), created if missing.
std::string save_folder(platform::Desktop& desktop);

// What a save without asking tells the desktop: the file's name, and "Open folder".
platform::Notification saved_note(const std::filesystem::path& path, bool copied);

// What a successful copy tells the desktop; each replaces the one before.
platform::Notification copied_note(std::uint32_t width, std::uint32_t height);

// Puts the decoded image on the clipboard, then says so in a notification.
std::expected<void, std::string> copy_to_clipboard(App& app, const core::SharedBytes& png);

// The PNG to write, asked for once a path is chosen.
using PngSource = std::function<std::expected<core::SharedBytes, std::string>()>;

// An image to save: its PNG (ready or on its way) and its pixels, asked for only when a name
// picks another format or the image goes to the clipboard too.
struct ImageToSave {
    PngSource png;
    std::function<std::expected<core::RgbaImage, std::string>()> image;
};

// The file's bytes in the format its name asks for (format_for_name).
std::expected<core::SharedBytes, std::string> file_bytes(const ImageToSave& source,
                                                         std::string_view path);

// The saved path, or nullopt when the user cancelled.
std::expected<std::optional<std::string>, std::string> save_with_dialog(App& app,
                                                                        const ImageToSave& source,
                                                                        std::string_view prefix);

// Writes <folder>/<the settings' pattern>, never over a file: a name that is taken gets " (2)",
// " (3)", ... The path written.
std::expected<std::string, std::string> save_numbered(App& app, const std::string& folder,
                                                      const ImageToSave& source);

// Writes <save folder>/<the settings' pattern> at once, never over a file: a name that is
// taken gets " (2)", " (3)", ... The notification names the file and can open its folder.
std::expected<std::string, std::string> save_without_asking(App& app, const ImageToSave& source);

// As the settings say: without asking or through the dialog, then to the clipboard too.
// `note_later`: the note of a save without asking is left there for the caller to send.
std::expected<std::optional<std::string>, std::string> save(
    App& app, const ImageToSave& source, std::string_view prefix,
    std::optional<platform::Notification>* note_later = nullptr);

// The image as a compressed PNG: parallel strips, RGB when opaque.
std::expected<core::SharedBytes, std::string> encoded_fast(const core::RgbaImage& image);

// A page's PNG (cheap to make, barely compressed) decoded and encoded again compressed.
struct Recompressed {
    core::RgbaImage image;
    core::SharedBytes png;
};
std::expected<Recompressed, std::string> recompressed(std::vector<std::uint8_t> page_png,
                                                      core::ImageBounds bounds);

// The most a page's export may measure: the frozen monitor ("nothing captured" without one),
// with a PNG whose header declares more refused.
std::expected<core::ImageBounds, std::string> export_bounds(App& app,
                                                            std::span<const std::uint8_t> page_png);

// Background task. The overlay steps aside while `work` runs. Done, its page is told to
// reset; cancelled (null) or failed, the overlay comes back as the user left it and its page
// shows the error. Only when it cannot come back is a failure told on the desktop instead.
enum class NullMeans { Done, Cancelled };
CommandResult with_overlay_aside(App& app, NullMeans null_means,
                                 const std::function<CommandResult()>& work);

// Background-task bodies of the four output commands.
CommandResult copy_image(App& app, std::vector<std::uint8_t> png);
CommandResult save_image(App& app, std::vector<std::uint8_t> png);
CommandResult copy_scroll_result(App& app);
CommandResult save_scroll_result(App& app);

}  // namespace glimra::app
