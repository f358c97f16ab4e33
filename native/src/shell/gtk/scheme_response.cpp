// SPDX-License-Identifier: MIT
#include "shell/gtk/scheme_response.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace glimra::shell::gtk {

// Turns a status, a header list and a body held in memory into a WebKit response and finishes the
// request with it. The overload for core::SchemeResponse wraps the shared body through bytes_over
// and passes everything on to the main finish_request, which picks the content type out of the
// headers with header_value. bytes_over keeps the buffer alive by a heap-held SharedBytes that
// GBytes deletes with its last reference.
GBytesPtr bytes_over(core::SharedBytes bytes) {
    if (core::is_empty(bytes)) {
        return GBytesPtr(g_bytes_new(nullptr, 0));
    }
    auto* holder = new core::SharedBytes(std::move(bytes));
    return GBytesPtr(g_bytes_new_with_free_func(
        (*holder)->data(), (*holder)->size(),
        [](gpointer p) { delete static_cast<core::SharedBytes*>(p); }, holder));
}

// The view returned points into headers, so it is valid only while they live unchanged.
std::string_view header_value(const HeaderList& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (g_ascii_strcasecmp(key.c_str(), std::string(name).c_str()) == 0) return value;
    }
    return {};
}

void finish_request(WebKitURISchemeRequest* request, int status, const HeaderList& headers,
                    GBytesPtr body) {
    if (!body) body.reset(g_bytes_new(nullptr, 0));
    const auto size = static_cast<gint64>(g_bytes_get_size(body.get()));
    auto stream = adopt(g_memory_input_stream_new_from_bytes(body.get()));
    auto response = adopt(webkit_uri_scheme_response_new(stream.get(), size));
    if (!response) {
        // Fixed headers and an in-memory body cannot fail; if they do, the program is broken.
        std::fputs("response\n", stderr);
        std::abort();
    }
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    // WebKit has a setter of its own for the content type; without that header nothing is set
    // here, and the header also goes into the full list below.
    if (const auto type = header_value(headers, "Content-Type"); !type.empty()) {
        webkit_uri_scheme_response_set_content_type(response.get(), std::string(type).c_str());
    }
    // The response takes over the headers object.
    SoupMessageHeaders* soup = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [key, value] : headers) {
        soup_message_headers_append(soup, key.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), soup);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_request(WebKitURISchemeRequest* request, const core::SchemeResponse& response) {
    finish_request(request, response.status, response.headers, bytes_over(response.body));
}

}  // namespace glimra::shell::gtk
