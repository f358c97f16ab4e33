#include "app/output.hpp"

#include <ctime>
#include <filesystem>

#include "app/capture_flow.hpp"
#include "core/png.hpp"
#include "core/save_name.hpp"
#include "platform/replace_file.hpp"

namespace glimra::app {

namespace {

// Once the overlay is hidden its page's toast cannot be seen, so a failure is also told
// through the desktop.
CommandResult told_if_failed(App& app, CommandResult result) {
    if (!result) {
        app.platform.desktop.notify("Glimra", "Something went wrong: " + result.error());
    }
    return result;
}

CommandResult path_or_null(std::expected<std::optional<std::string>, std::string> saved) {
    if (!saved) {
        return std::unexpected(saved.error());
    }
    return *saved ? core::Json(**saved) : core::Json(nullptr);
}

}  // namespace

platform::Notification copied_note(std::uint32_t width, std::uint32_t height) {
    return {
        .tag = "copy",
        .summary = "Glimra",
        .body = "Copied " + std::to_string(width) + " x " + std::to_string(height) +
                " to the clipboard",
        .expire = std::chrono::seconds(3),
    };
}

std::tm local_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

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
    const std::vector<std::uint8_t> none;
    auto image = core::decode_png(png ? *png : none);
    if (!image) {
        return std::unexpected(image.error());
    }
    if (auto copied = app.platform.desktop.set_clipboard_image(*image, png); !copied) {
        return copied;
    }
    // The overlay is gone by now: without this nothing says the copy worked.
    app.platform.desktop.notify_replacing(copied_note(image->width, image->height));
    return {};
}

std::expected<std::optional<std::string>, std::string> save_with_dialog(
    App& app, const core::SharedBytes& png, std::string_view prefix) {
    shell::SaveDialogOptions options{
        .title = "Save screenshot",
        .filter_name = "PNG image",
        .filter_extension = "png",
        .folder = save_folder(app.platform.desktop),
        .file_name = core::proposed_file_name(prefix, local_now()),
    };
    auto chosen = app.shell.save_dialog(options);
    if (!chosen) {
        return std::unexpected(chosen.error());
    }
    if (!*chosen) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> none;
    if (auto written = platform::replace_file(**chosen, png ? *png : none); !written) {
        return std::unexpected(written.error());
    }
    return *chosen;
}

CommandResult copy_image(App& app, std::vector<std::uint8_t> png) {
    const auto bytes = core::share_bytes(std::move(png));
    run_on_main_and_wait(app, [&] { hide_overlay(app); });
    auto copied = copy_to_clipboard(app, bytes);
    return told_if_failed(
        app, copied ? CommandResult(nullptr) : CommandResult(std::unexpected(copied.error())));
}

CommandResult save_image(App& app, std::vector<std::uint8_t> png) {
    const auto bytes = core::share_bytes(std::move(png));
    run_on_main_and_wait(app, [&] { hide_overlay(app); });
    return told_if_failed(app, path_or_null(save_with_dialog(app, bytes, core::region_prefix)));
}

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
    return path_or_null(save_with_dialog(app, bytes, core::scroll_prefix));
}

}  // namespace glimra::app
