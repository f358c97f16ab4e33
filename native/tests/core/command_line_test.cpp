// SPDX-License-Identifier: MIT
// What the command line accepts, and the texts it prints.
#include <gtest/gtest.h>

#include <string_view>
#include <tuple>
#include <vector>

#include "core/command_line.hpp"

using namespace glimra::core;

// Checks parse_command_line, which turns an argument list into an action with its options and, on
// refusal, the offending argument, together with the functions that use or explain that result.
// choose_desktop combines the desktop asked for with what the session offers, and usage_error
// turns a refused line into the text to print. The printed texts are partly compared in full, so
// changing an option's wording means changing it here too.
TEST(CommandLine, EachArgumentListGetsItsAction) {
    struct Case {
        std::vector<std::string_view> args;
        CommandLineAction action;
        std::string offending;
    };
    // Arguments are matched whole and by case, so "--help=yes" and "-v" are refused. Of two valid
    // requests the first wins: "--version" before "--help" gives Version. An empty argument is
    // refused as well; its offending text is then empty, just as on success, so only the action
    // tells the two apart.
    const Case cases[] = {
        {{}, CommandLineAction::Run, ""},
        {{"--help"}, CommandLineAction::Help, ""},
        {{"-h"}, CommandLineAction::Help, ""},
        {{"--version"}, CommandLineAction::Version, ""},
        {{"-V"}, CommandLineAction::Version, ""},
        {{"--version", "--help"}, CommandLineAction::Version, ""},
        // A refused argument wins over a valid request anywhere on the line.
        {{"--help", "--frobnicate"}, CommandLineAction::Usage, "--frobnicate"},
        {{"--helpx"}, CommandLineAction::Usage, "--helpx"},
        {{"--help=yes"}, CommandLineAction::Usage, "--help=yes"},
        {{"-v"}, CommandLineAction::Usage, "-v"},
        {{"picture.png"}, CommandLineAction::Usage, "picture.png"},
        {{""}, CommandLineAction::Usage, ""},
    };
    for (const auto& c : cases) {
        const auto line = parse_command_line(c.args);
        // Calling front() on an empty vector is undefined, and the first row has no arguments.
        EXPECT_EQ(line.action, c.action) << (c.args.empty() ? "(none)" : c.args.front());
        EXPECT_EQ(line.offending, c.offending);
    }
}

TEST(CommandLine, RunOptionsChooseTheDesktopAndAskForACapture) {
    struct Case {
        std::vector<std::string_view> args;
        CommandLineAction action;
        DesktopKind desktop;
        bool capture;
        std::string offending;
    };
    using enum DesktopKind;
    // Repeating the same desktop is harmless; naming the other one is refused and the second is
    // reported as offending. A refused line comes back with Auto and no capture, even though --x11
    // had been read before the conflict.
    const Case cases[] = {
        {{"--capture"}, CommandLineAction::Run, Auto, true, ""},
        {{"--wayland"}, CommandLineAction::Run, Wayland, false, ""},
        {{"--x11", "--capture"}, CommandLineAction::Run, X11, true, ""},
        {{"--wayland", "--wayland"}, CommandLineAction::Run, Wayland, false, ""},
        // Help still answers without starting anything.
        {{"--capture", "--help"}, CommandLineAction::Help, Auto, true, ""},
        // Two desktops at once cannot both be meant.
        {{"--x11", "--wayland"}, CommandLineAction::Usage, Auto, false, "--wayland"},
        {{"--capture=now"}, CommandLineAction::Usage, Auto, false, "--capture=now"},
    };
    for (const auto& c : cases) {
        const auto line = parse_command_line(c.args);
        EXPECT_EQ(line.action, c.action) << c.args.front();
        EXPECT_EQ(line.desktop, c.desktop) << c.args.front();
        EXPECT_EQ(line.capture, c.capture) << c.args.front();
        EXPECT_EQ(line.offending, c.offending);
    }
}

TEST(CommandLine, TheSessionChoosesTheDesktopUnlessOneIsAskedFor) {
    using enum DesktopKind;
    // {asked, WAYLAND_DISPLAY set, chosen}
    const std::tuple<DesktopKind, bool, DesktopKind> cases[] = {
        {Auto, false, X11}, {Auto, true, Wayland}, {X11, true, X11}, {Wayland, false, Wayland}};
    // An explicit choice wins over the session in both directions: Wayland stays chosen with no
    // display named, and X11 stays chosen with one. Only Auto looks at the flag.
    for (const auto& [asked, named, chosen] : cases) {
        EXPECT_EQ(choose_desktop(asked, named), chosen);
    }
}

TEST(CommandLine, UsageErrorIsOneLineNamingTheArgument) {
    // Goes through both stages: the parser records the argument and usage_error quotes it. The
    // usage part has to stay in step with the first line of the help text checked below.
    const auto text = usage_error(parse_command_line(std::vector<std::string_view>{"--nope"}));
    EXPECT_EQ(text,
              "glimra: unknown argument '--nope'; Usage: glimra [--help | --version] "
              "[--capture] [--x11 | --wayland]\n");
}

TEST(CommandLine, HelpListsTheOptionsAndTheOverlayKeys) {
    const auto help = help_text();
    EXPECT_TRUE(
        help.starts_with("Usage: glimra [--help | --version] [--capture] [--x11 | --wayland]\n"));
    // Fragments only, so the layout and the descriptions of the help can change freely.
    for (const char* expected :
         {"--help", "--version", "Alt+Shift+A", "Enter, Ctrl+C", "Ctrl+S", "Esc", "Ctrl+Z",
          "Ctrl+Shift+Z", "Alt+Arrows", "--capture", "bindsym Print exec glimra --capture"}) {
        EXPECT_NE(help.find(expected), std::string::npos) << expected;
    }
    // Compared in full, so a new version number has to be entered here too.
    EXPECT_EQ(version_text(), "glimra 0.3.0\n");
}
