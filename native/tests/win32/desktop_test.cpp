// SPDX-License-Identifier: MIT
// Known folders, the clipboard as a second program sees it, and the command line for Explorer
// and Notepad, against Wine's shell and user32.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/output.hpp"
#include "app/scroll_log.hpp"
#include "core/png.hpp"
#include "platform/replace_file.hpp"
#include "platform/win32/win32_desktop.hpp"
#include "platform/win32/win32_text.hpp"
#include "win32_test_support.hpp"

namespace glimra::platform::win32 {
namespace {

namespace fs = std::filesystem;

// These tests act through Win32Desktop and the file helpers, then check the outcome by a separate
// route: a second process dumps the clipboard, the shell's own parser splits the command lines,
// and written files are read back from disk. The clipboard tests start that process with the
// command line from peer and hand test_image to the desktop, and read_file brings back what was
// dumped. Temporary folders are removed at the end of a test, which a failed assertion skips.
std::vector<std::uint8_t> read_file(const fs::path& path) {
    // A file that cannot be opened gives an empty vector, so callers see the failure as a mismatch
    // in bytes or size.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path from_utf8(const std::string& text) {
    return fs::path(to_wide(text));
}

// A small image whose every pixel differs, with alpha that must survive the PNG format.
core::RgbaImage test_image() {
    core::RgbaImage image{5, 3, {}};
    for (std::uint32_t i = 0; i < image.width * image.height; ++i) {
        // With 15 pixels, i * 16 stays within a byte. Pixel 10, the first of the last row, is
        // (160, 95, 10, 200).
        const auto v = static_cast<std::uint8_t>(i * 16);
        image.pixels.insert(image.pixels.end(), {v, static_cast<std::uint8_t>(255 - v),
                                                 static_cast<std::uint8_t>(i), 200});
    }
    return image;
}

std::wstring peer(std::wstring arguments) {
    // The program path is quoted because it may contain spaces. The arguments are appended as they
    // are, so a caller quotes its own.
    return L"\"" + (win32_test::program_folder() / L"glimra_win32_clipboard_peer.exe").wstring() +
           L"\" " + arguments;
}

TEST(Win32DesktopTest, KnownFoldersAreTheProfilesAndTheAppPutsItsFoldersThere) {
    Win32Desktop desktop;
    const auto profile = desktop.profile_folder();
    const auto pictures = desktop.pictures_folder();
    const auto app_data = desktop.local_app_data_folder();
    // The values are dereferenced below, so a missing folder has to end the test here.
    ASSERT_TRUE(profile && pictures && app_data);
    EXPECT_TRUE(fs::is_directory(from_utf8(*profile)));
    EXPECT_EQ(from_utf8(*pictures), from_utf8(*profile) / "Pictures");
    EXPECT_EQ(from_utf8(*app_data), from_utf8(*profile) / "AppData" / "Local");
    EXPECT_TRUE(fs::is_directory(from_utf8(desktop.temp_folder())));

    const auto save = app::save_folder(desktop);
    EXPECT_EQ(from_utf8(save), from_utf8(*pictures) / "Glimra");
    EXPECT_TRUE(fs::is_directory(from_utf8(save)));
    const auto log = app::scroll_log_path(desktop);
    EXPECT_EQ(from_utf8(log), from_utf8(*app_data) / "Glimra" / "scroll-log.txt");
    // Only the log's folder has to exist by now; the file itself is not checked.
    EXPECT_TRUE(fs::is_directory(from_utf8(log).parent_path()));
}

TEST(Win32DesktopTest, ASecondProgramReadsTheImageAsDibAndAsPng) {
    const core::RgbaImage image = test_image();
    Win32Desktop desktop;
    const fs::path folder = fs::temp_directory_path() / "glimra-clipboard-test";
    fs::create_directories(folder);
    // Both ways of supplying the PNG, ready-made bytes or an empty SharedBytes, must leave the
    // same two formats on the clipboard.
    const struct {
        const char* name;
        bool with_png;
    } cases[] = {{"bytes given", true}, {"encoded here", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto png = core::encode_png(image);
        ASSERT_TRUE(png);
        auto set = desktop.set_clipboard_image(
            image, c.with_png ? core::share_bytes(*png) : core::SharedBytes());
        ASSERT_TRUE(set) << set.error();
        // Without this, files dumped in the first case could pass for the second case's result.
        fs::remove(folder / "dib");
        fs::remove(folder / "png");
        ASSERT_EQ(win32_test::run_and_wait(peer(L"dump \"" + folder.wstring() + L"\"")), 0u);

        const auto dib = read_file(folder / "dib");
        EXPECT_EQ(dib, clipboard_dib(image));
        // Guards the header copy and the indexing below: 40 header bytes plus 5 * 3 * 4 = 60 pixel
        // bytes.
        ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER) + image.pixels.size());
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), sizeof header);
        EXPECT_EQ(header.biWidth, 5);
        EXPECT_EQ(header.biHeight, 3);  // bottom-up
        EXPECT_EQ(header.biBitCount, 32);
        // The first stored row is the image's last; its first pixel in B, G, R, A order.
        const auto* last_row = &image.pixels[2 * 5 * 4];
        // Pixel 10 is R, G, B, A = 160, 95, 10, 200, so the stored bytes must be 10, 95, 160, 200.
        const auto* stored = &dib[sizeof header];
        EXPECT_EQ((std::vector<int>{stored[0], stored[1], stored[2], stored[3]}),
                  (std::vector<int>{last_row[2], last_row[1], last_row[0], last_row[3]}));

        // The PNG is compared by its decoded pixels, so the check does not depend on how it was
        // compressed.
        auto decoded = core::decode_png(read_file(folder / "png"));
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->width, image.width);
        EXPECT_EQ(decoded->pixels, image.pixels);
    }
    fs::remove_all(folder);
}

TEST(Win32DesktopTest, AClipboardHeldOpenByAnotherProgramFailsTheCopyWithTheSystemsMessage) {
    // The process ID in both event names keeps test processes running at the same time apart.
    const std::wstring ready =
        L"Local\\glimra-test-ready-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring done = L"Local\\glimra-test-done-" + std::to_wstring(GetCurrentProcessId());
    // Both events must exist before the peer starts, because it only opens them by name and exits
    // if either is absent.
    HANDLE ready_event = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    HANDLE done_event = CreateEventW(nullptr, TRUE, FALSE, done.c_str());
    HANDLE holder = win32_test::start(peer(L"hold " + ready + L" " + done));
    ASSERT_TRUE(holder);
    // The peer signals only after it has opened the clipboard, so from here until done_event is
    // set the clipboard is taken.
    ASSERT_EQ(WaitForSingleObject(ready_event, 30000), WAIT_OBJECT_0);

    Win32Desktop desktop;
    auto set = desktop.set_clipboard_image(test_image(), {});
    // The peer is released and the handles are closed before the result is checked, so a failed
    // assertion cannot leave it waiting forever.
    SetEvent(done_event);
    WaitForSingleObject(holder, INFINITE);
    CloseHandle(holder);
    CloseHandle(ready_event);
    CloseHandle(done_event);
    ASSERT_FALSE(set);
    // rfind from position 0 tests for a prefix; the text after it is left open.
    EXPECT_EQ(set.error().rfind("OpenClipboard failed", 0), 0u) << set.error();
}

TEST(Win32DesktopTest, ThePathIsExactlyOneArgumentOfTheCommandLine) {
    // The hard cases are a trailing backslash, which would escape a closing quote if not doubled,
    // quotes inside the path, which could end the argument early, and the empty path, which must
    // still count as an argument.
    const std::wstring paths[] = {
        L"C:\\users\\me\\AppData\\Local\\Glimra\\scroll-log.txt",
        L"C:\\Pictures\\Glimra",
        L"C:\\with space\\and a trailing backslash\\",
        L"C:\\quote\"inside",
        L"C:\\backslashes before a quote\\\\\"x",
        L"\\\\server\\share\\",
        L"C:\\a\" & calc.exe & \"b",
        L"",
    };
    for (const auto& path : paths) {
        const std::wstring line = command_line(L"explorer.exe", path);
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(line.c_str(), &count);
        ASSERT_TRUE(args);
        // This check does not stop the test, so the array is still freed below, and args[1] is
        // read only when there are exactly two.
        EXPECT_EQ(count, 2) << to_utf8(line).value_or("?");
        if (count == 2) {
            EXPECT_EQ(std::wstring(args[0]), L"explorer.exe");
            EXPECT_EQ(std::wstring(args[1]), path) << to_utf8(line).value_or("?");
        }
        LocalFree(args);
    }
}

TEST(Win32DesktopTest, AReplacedFileIsWholeAndAFailedOneLeavesNothingBehind) {
    const fs::path folder = fs::temp_directory_path() / "glimra-replace-test";
    // Clears what an interrupted run may have left, since the entries are counted at the end.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / "Glimra 2025-03-07 14-05-09.png";
    // 3 MiB first, then 3 bytes over the same path: any tail of the longer content left behind
    // would break the comparison.
    const std::vector<std::uint8_t> first(3 << 20, 7), second{1, 2, 3};
    for (const auto* bytes : {&first, &second}) {
        std::size_t chunks = 0;
        auto written =
            replace_file(to_utf8(file.wstring()).value(), *bytes, [&](std::size_t) { ++chunks; });
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(read_file(file), *bytes);
        EXPECT_GE(chunks, 1u);
    }
    // The parent folder "missing" does not exist, so this write has to fail.
    auto missing = replace_file(to_utf8((folder / "missing" / "x.png").wstring()).value(), second);
    ASSERT_FALSE(missing);
    EXPECT_FALSE(missing.error().empty());
    // The one entry is the replaced file. A leftover temporary file or a newly created "missing"
    // folder would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace glimra::platform::win32
