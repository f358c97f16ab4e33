#pragma once
// The program's command line: it takes no arguments beyond asking for its help or version.
#include <span>
#include <string>
#include <string_view>

#include "core/version.hpp"

namespace glimra::core {

enum class CommandLineAction { Run, Help, Version, Usage };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Run;
    std::string offending;  // the argument refused, for Usage
};

// argv without the program name.
CommandLine parse_command_line(std::span<const std::string_view> args);

// Printed to standard output for --help: usage, what the program does, the overlay's keys.
std::string help_text();
// Printed to standard output for --version.
std::string version_text();
// One line for standard error when an argument is refused.
std::string usage_error(const CommandLine& line);

}  // namespace glimra::core
