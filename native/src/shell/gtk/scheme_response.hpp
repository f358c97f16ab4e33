// SPDX-License-Identifier: MIT
#pragma once
// Finishing WebKit scheme requests with a status, headers in a fixed order, and a body.
#include <string_view>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "core/image_protocol.hpp"
#include "shell/gtk/gobject_ptr.hpp"

namespace glimra::shell::gtk {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A GBytes over the shared buffer without copying it; the buffer lives while WebKit reads.
GBytesPtr bytes_over(core::SharedBytes bytes);

// Answers `request` with exactly `headers`, in order; a null body is an empty one.
void finish_request(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                    GBytesPtr body);

// The value of the first header named `name` (ASCII case-insensitive), or empty.
std::string_view header_value(const HeaderList& headers, std::string_view name);

// The "glim"-style answer produced by a scheme handler of the program.
void finish_request(WebKitURISchemeRequest* request, const core::SchemeResponse& response);

}  // namespace glimra::shell::gtk
