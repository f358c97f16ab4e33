// SPDX-License-Identifier: MIT
// Glimra's launcher. It answers the command line and pokes a running copy before anything of
// the desktop is loaded: the toolkit's libraries alone take a tenth of a second to load, which
// a compositor's key binding (a new process per press) would pay every time. Only a first
// start loads the desktop program (GTK, WebKitGTK and the X11 or Wayland platform).
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/capture_request.hpp"
#include "core/command_line.hpp"
#include "desktop_program.hpp"
#include "shell/gtk/instance_client.hpp"

namespace {

using glimra::core::CommandLine;
using glimra::core::CommandLineAction;

// Answers --help, --version and refused arguments before any toolkit starts, so they work
// without a display and never reach the running copy. Returns the exit code, or -1 to run.
int answer_command_line(const CommandLine& line) {
    switch (line.action) {
        case CommandLineAction::Help:
            std::fputs(glimra::core::help_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLineAction::Version:
            std::fputs(glimra::core::version_text().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandLineAction::Usage:
            std::fputs(glimra::core::usage_error(line).c_str(), stderr);
            return 2;
        case CommandLineAction::Run:
        case CommandLineAction::Capture:
            break;
    }
    return -1;
}

// The answer to `glimra capture`: the paths written (or the PNG, for --output -) on standard
// output and 0, or one line on standard error and 1.
int print_answer(const std::string& line, const std::uint8_t* tail, std::size_t size) {
    auto answer = glimra::core::answer_from_json(line);
    if (!answer) {
        std::fputs("glimra: the running copy gave no answer Glimra knows\n", stderr);
        return 1;
    }
    if (!answer->ok) {
        std::fprintf(stderr, "glimra: %s\n", answer->error.c_str());
        return 1;
    }
    if (answer->png_follows) {
        if (size > 0 && std::fwrite(tail, 1, size, stdout) != size) return 1;
    } else {
        for (const auto& path : answer->paths) std::printf("%s\n", path.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct HeardAnswer {
    std::string line;
    std::vector<std::uint8_t> tail;
    bool heard = false;
};

void hear_answer(const char* line, const unsigned char* tail, unsigned long size, void* context) {
    auto* heard = static_cast<HeardAnswer*>(context);
    heard->line = line;
    heard->tail.assign(tail, tail + size);
    heard->heard = true;
}

// Paths as the user gave them mean this process's folder; the copy that writes has its own.
glimra::core::CaptureRequest with_absolute_paths(glimra::core::CaptureRequest request) {
    for (auto& output : request.outputs) {
        if (output == "-") continue;
        std::error_code error;
        auto absolute = std::filesystem::absolute(output, error);
        if (!error) output = absolute.lexically_normal().string();
    }
    return request;
}

// Beside this binary in the build, in the package's own library folder once installed.
std::vector<std::filesystem::path> desktop_library_places() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto dir = self.parent_path();
    return {dir / GLIMRA_DESKTOP_LIBRARY, dir / GLIMRA_DESKTOP_LIBRARY_FROM_BIN};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const CommandLine line = glimra::core::parse_command_line(args);
    if (const int code = answer_command_line(line); code >= 0) {
        return code;
    }
    // A running copy captures; this one is done. When none answers, the desktop program's own
    // claim says why, or starts it.
    std::string request;
    if (line.action == CommandLineAction::Capture) {
        request = glimra::core::request_json(with_absolute_paths(line.request));
        auto answer = glimra::shell::gtk::send_capture_request(request);
        if (!answer) {
            std::fprintf(stderr, "glimra: %s\n", answer.error().c_str());
            return 1;
        }
        if (*answer) {
            return print_answer((*answer)->line, (*answer)->tail.data(), (*answer)->tail.size());
        }
    } else if (line.settings) {
        if (auto told = glimra::shell::gtk::tell_running_copy_line(
                glimra::shell::gtk::instance_protocol::settings_line);
            told && *told) {
            return 0;
        }
    } else if (auto told = glimra::shell::gtk::tell_running_copy(); told && *told) {
        return 0;
    } else if (!told) {
        // A copy runs but cannot take this start: a second copy would only ask it again.
        std::fprintf(stderr, "error while building Glimra: %s\n", told.error().c_str());
        return 1;
    }
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    const auto kind = glimra::core::choose_desktop(
        line.desktop, wayland_display != nullptr && *wayland_display != '\0');
    std::string why = "not found";
    for (const auto& place : desktop_library_places()) {
        // Never closed: the program is in it until the process ends.
        if (void* library = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (!request.empty()) {
                auto* capture = reinterpret_cast<decltype(&glimra_run_capture)>(
                    ::dlsym(library, glimra_run_capture_symbol));
                if (!capture) {
                    std::fprintf(stderr, "error while building Glimra: %s\n", ::dlerror());
                    return 1;
                }
                HeardAnswer heard;
                const int code = capture(argc, argv, static_cast<int>(kind), request.c_str(),
                                         &hear_answer, &heard);
                if (!heard.heard) return code != 0 ? code : 1;
                return print_answer(heard.line, heard.tail.data(), heard.tail.size());
            }
            auto* run = reinterpret_cast<decltype(&glimra_run_desktop)>(
                ::dlsym(library, glimra_run_desktop_symbol));
            if (!run) {
                std::fprintf(stderr, "error while building Glimra: %s\n", ::dlerror());
                return 1;
            }
            return run(argc, argv, static_cast<int>(kind),
                       (line.capture ? 1 : 0) | (line.settings ? 2 : 0));
        }
        why = ::dlerror();
    }
    std::fprintf(stderr, "error while building Glimra: cannot load the desktop program: %s\n",
                 why.c_str());
    return 1;
}
