// SPDX-License-Identifier: MIT
#pragma once
// The program's commands, dispatched by name from the pages.
#include "app/app.hpp"

namespace glimra::app {

// Main thread: looks the command up, decodes its argument and runs it where the table says.
void dispatch(App& app, shell::Invocation invocation);

}  // namespace glimra::app
