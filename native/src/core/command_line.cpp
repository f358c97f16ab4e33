// SPDX-License-Identifier: MIT
#include "core/command_line.hpp"

#include "core/version.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace glimra::core {

namespace {

// Turns the program's arguments into one CommandLine and words the help, version and usage-error
// texts. A first argument of "capture" hands the rest to parse_capture_args. Otherwise each
// argument is looked up in two tables: first the run options, which adjust a normal run, then the
// options that replace it with another action. An argument found in neither, or one that
// contradicts an earlier one, ends the parse with the Usage action, which usage_error puts into
// words. Nothing here prints or exits; the caller acts on the result.
struct OptionSpelling {
    std::string_view text;
    CommandLineAction action;
};

constexpr std::array options{
    OptionSpelling{"--help", CommandLineAction::Help},
    OptionSpelling{"-h", CommandLineAction::Help},
    OptionSpelling{"--version", CommandLineAction::Version},
    OptionSpelling{"-V", CommandLineAction::Version},
};

// Options that shape the run rather than replace it.
struct RunOption {
    std::string_view text;
    // Auto means the option has no say in the desktop, so apply leaves an earlier choice standing.
    DesktopKind desktop;
    bool capture;
    bool settings = false;
};

constexpr std::array run_options{
    RunOption{"--capture", DesktopKind::Auto, true},
    RunOption{"--settings", DesktopKind::Auto, false, true},
    RunOption{"--x11", DesktopKind::X11, false},
    RunOption{"--wayland", DesktopKind::Wayland, false},
};

// Applies a run option; false when it contradicts an earlier one.
bool apply(CommandLine& line, const RunOption& option) {
    // "--x11 --wayland" is refused in either order, while "--x11 --x11" passes.
    if (option.desktop != DesktopKind::Auto) {
        if (line.desktop != DesktopKind::Auto && line.desktop != option.desktop) return false;
        line.desktop = option.desktop;
    }
    // These flags only ever switch on, so "--capture --settings" sets both, whatever the order.
    line.capture = line.capture || option.capture;
    line.settings = line.settings || option.settings;
    return true;
}

// The overlay's keyboard, as its page handles it and lists it under ? (a test holds the two
// together).
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> overlay_keys{{
    {"Enter, Ctrl+C", "copy the selection to the clipboard"},
    {"Ctrl+S", "save the selection as a PNG file"},
    {"Ctrl+P", "pin the selection to the screen"},
    {"Ctrl+O", "open the selection with the image viewer"},
    {"X", "copy the text in the selection"},
    {"Ctrl+A", "select the whole monitor"},
    {"W", "scrolling capture of the window under the selection"},
    {"Esc", "close the overlay (an open panel first)"},
    {"?, F1", "show or hide the list of keys"},
    {"Ctrl+Z", "undo"},
    {"Ctrl+Y, Ctrl+Shift+Z", "redo"},
    {"V", "the tool that moves and resizes the selection"},
    {"P L A R E H", "pen, line, arrow, box, ellipse, highlighter"},
    {"T N B", "text, numbered step, pixelating blur"},
    {"F", "fill boxes and ellipses, on or off"},
    {"S", "next stroke size"},
    {"1 2 3", "thin, medium, thick stroke"},
    {"Arrows", "move the selection by 1 pixel (with Shift: 10)"},
    {"Alt+Arrows", "resize the selection by 1 pixel (with Shift: 10)"},
    {"Shift", "while dragging: a square, a circle, or lines at 45 degrees"},
    {"Wheel", "thinner or thicker strokes"},
    {"Click", "select the window under it (with Shift: without its frame)"},
}};

// Both the head of the help text and the unknown-argument error use this line, so they cannot
// drift apart.
constexpr std::string_view usage_line =
    "Usage: glimra [--help | --version] [--capture] [--x11 | --wayland]";

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    // The word counts only in first place; in "--x11 capture" it falls through to the tables and
    // is reported as unknown.
    if (!args.empty() && args.front() == "capture") {
        auto request = parse_capture_args(args.subspan(1));
        if (!request) {
            line.action = CommandLineAction::Usage;
            // This is already a complete message, so usage_error prints it instead of its own
            // wording.
            line.usage_text = request.error();
            return line;
        }
        line.action = CommandLineAction::Capture;
        line.request = std::move(*request);
        return line;
    }
    for (const std::string_view arg : args) {
        const auto run = std::find_if(run_options.begin(), run_options.end(),
                                      [arg](const RunOption& o) { return o.text == arg; });
        if (run != run_options.end()) {
            // Returning a fresh value drops whatever the earlier options had set.
            if (!apply(line, *run)) return {CommandLineAction::Usage, std::string(arg)};
            continue;
        }
        // Usage doubles as "not found", which works because no row of the table carries it.
        CommandLineAction action = CommandLineAction::Usage;
        for (const auto& option : options) {
            if (option.text == arg) {
                action = option.action;
            }
        }
        // The loop goes on after a match, so "--help --bogus" is still a usage error and not a
        // request for help.
        if (action == CommandLineAction::Usage) {
            return {CommandLineAction::Usage, std::string(arg)};
        }
        // The first request wins; later valid ones change nothing.
        if (line.action == CommandLineAction::Run) {
            line.action = action;
        }
    }
    return line;
}

// Joins the usage line, the general options, the capture options and the overlay's keys, in that
// order. The key rows are built from overlay_keys, so a change to a key belongs in that table.
std::string help_text() {
    std::string text(usage_line);
    text +=
        "\n\n"
        "Glimra lives in the tray. Print Screen or Alt+Shift+A, or a click on the tray icon,\n"
        "freezes the monitor under the pointer; drag out an area, annotate it, then copy it\n"
        "or save it as a PNG file. Starting glimra again while it runs makes the running copy\n"
        "capture.\n"
        "\n"
        "Options:\n"
        "  -h, --help     print this help and exit\n"
        "  -V, --version  print the version and exit\n"
        "  --capture      capture now: the running copy does, or this one once started\n"
        "  --settings     open the settings page (of the running copy, or this one)\n"
        "  --x11          use the X11 desktop, even in a Wayland session\n"
        "  --wayland      use the Wayland compositor (wlroots: sway, Hyprland, river, ...);\n"
        "                 the default whenever WAYLAND_DISPLAY is set\n"
        "\n"
        // Laid out for help2man as well: a colon right before an indented line makes a
        // sub-heading, indented lines in one paragraph run together, and only "$ " lines
        // stay lines.
        "On Wayland the compositor owns the keys. For sway, add these two lines to its\n"
        "configuration (~/.config/sway/config):\n"
        "\n"
        "  bindsym Print exec glimra --capture\n"
        "\n"
        "  bindsym Alt+Shift+a exec glimra --capture\n"
        "\n"
        "or, for the running session only, run\n"
        "  $ swaymsg 'bindsym Print exec glimra --capture'\n"
        "  $ swaymsg 'bindsym Alt+Shift+a exec glimra --capture'\n"
        "\n";
    text += capture_help_text();
    text +=
        "\n"
        "Keys in the overlay:\n";
    for (const auto& [keys, action] : overlay_keys) {
        std::string row = "  " + std::string(keys);
        // Pads the key column to 24 characters: "  Esc" is 5 long and gets 19 spaces. A row that
        // is already 24 or longer still gets one space before its description.
        row.resize(std::max<std::size_t>(row.size() + 1, 24), ' ');
        text += row + std::string(action) + "\n";
    }
    text +=
        "\n"
        "Screenshots are proposed in the Glimra folder under the Pictures folder (the home\n"
        "folder without one).\n";
    return text;
}

std::string version_text() {
    return "glimra " + std::string(program_version) + "\n";
}

std::string usage_error(const CommandLine& line) {
    // parse_command_line fills usage_text only when the capture options fail; other errors name
    // the offending argument.
    if (!line.usage_text.empty()) return line.usage_text + "\n";
    return "glimra: unknown argument '" + line.offending + "'; " + std::string(usage_line) + "\n";
}

// An explicit choice wins over the environment. Auto resolves to one of the two desktops, so the
// result is never Auto.
DesktopKind choose_desktop(DesktopKind asked, bool wayland_display_named) {
    if (asked != DesktopKind::Auto) return asked;
    return wayland_display_named ? DesktopKind::Wayland : DesktopKind::X11;
}

}  // namespace glimra::core
