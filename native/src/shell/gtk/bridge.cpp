// SPDX-License-Identifier: MIT
#include "shell/gtk/bridge.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/bridge_message.hpp"
#include "core/limits.hpp"
#include "shell/gtk/reply_channel.hpp"
#include "shell/gtk/scheme_response.hpp"

namespace glimra::shell::gtk {

namespace {

std::string to_json_text(const Json& value) {
    // Replace invalid UTF-8 instead of throwing: a command's text result must still arrive.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Resolves or rejects the promise that postMessage returned.
class PendingMessageCall final : public PendingCall {
public:
    // Takes its own references to the reply and the context, since the command may answer long
    // after on_message has returned.
    PendingMessageCall(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)), m_context(retain(context)) {}
    // Pairs with the ref in the constructor; the context is released by its own pointer.
    ~PendingMessageCall() override { webkit_script_message_reply_unref(m_reply); }

    void answer(std::expected<Json, std::string> result) override {
        if (!result) {
            webkit_script_message_reply_return_error_message(m_reply, result.error().c_str());
            return;
        }
        // The value has to be built in the context of the page that sent the message, so the
        // result travels as JSON text and is parsed there.
        auto value = adopt(jsc_value_new_from_json(m_context.get(), to_json_text(*result).c_str()));
        webkit_script_message_reply_return_value(m_reply, value.get());
    }

private:
    WebKitScriptMessageReply* m_reply;
    GObjectPtr<JSCContext> m_context;
};

// Finishes the raw-body POST: 200 with the JSON result, or 500 with the error text.
class PendingRawCall final : public PendingCall {
public:
    explicit PendingRawCall(WebKitURISchemeRequest* request) : m_request(retain(request)) {}

    // Success and failure share one path: the status and content type tell the page whether the
    // text is a JSON result or a plain error message.
    void answer(std::expected<Json, std::string> result) override {
        const bool ok = result.has_value();
        const std::string text = ok ? to_json_text(*result) : result.error();
        // The page's origin differs from the bridge's scheme, so without the allow-origin header
        // its script could not read the response. The header goes on the 500 as well, which keeps
        // the error text readable.
        const HeaderList headers{
            {"Content-Type", ok ? "application/json" : "text/plain; charset=utf-8"},
            {"Cache-Control", "no-store"},
            {"Access-Control-Allow-Origin", app_origin}};
        // g_bytes_new copies the text, so the local string may go as soon as this returns.
        finish_request(m_request.get(), ok ? 200 : 500, headers,
                       GBytesPtr(g_bytes_new(text.data(), text.size())));
    }

private:
    GObjectPtr<WebKitURISchemeRequest> m_request;
};

// The body's length as the bridge script states it ("?n=<bytes>"), so that a small body can
// be read in one go; 0 when absent. Only a hint: the bytes that arrive decide.
std::size_t length_hint(const char* uri) {
    // Matches only when n is the first query parameter: "/save?n=4096" gives 4096, while
    // "/save?x=1&n=4096" counts as no hint.
    const char* query = uri ? std::strstr(uri, "?n=") : nullptr;
    if (!query) return 0;
    const unsigned long long n = std::strtoull(query + 3, nullptr, 10);
    // Anything over the maximum becomes the maximum plus one. That still exceeds the default body
    // limit, and a huge number is never cut down to a small one by the conversion.
    return n <= core::max_raw_body_bytes ? static_cast<std::size_t>(n)
                                         : core::max_raw_body_bytes + 1;
}

// Drops the leading slash and decodes percent escapes: "/save%20as" becomes "save as". A missing
// slash or an invalid escape gives an empty name, which on_raw_request passes on like any other.
std::string command_from_path(const char* path) {
    if (!path || path[0] != '/') return {};
    g_autofree gchar* unescaped = g_uri_unescape_string(path + 1, nullptr);
    return unescaped ? std::string(unescaped) : std::string();
}

}  // namespace

// The state of one body between read_more and on_body_chunk. While a read is pending, only the
// callback's data pointer owns it; `bridge` is borrowed and may dangle once the read has been
// cancelled.
struct Bridge::BodyRead {
    Bridge* bridge;
    GObjectPtr<WebKitURISchemeRequest> request;
    GObjectPtr<GInputStream> stream;
    std::string command;
    // May be longer than `filled`: the tail is room for the pending read.
    std::vector<std::uint8_t> bytes;
    std::size_t filled = 0;
    std::size_t expected = 0;  // the length hint, 0 when unknown
};

Bridge::Bridge(std::shared_ptr<MainQueue> main, std::function<bool(WebKitWebView*)> trusted)
    : m_main(std::move(main)),
      m_trusted(std::move(trusted)),
      m_cancel(adopt(g_cancellable_new())) {}

// A read still pending ends with the cancelled error, on which on_body_chunk returns without using
// its pointer to this bridge.
Bridge::~Bridge() {
    g_cancellable_cancel(m_cancel.get());
}

void Bridge::set_handler(std::function<void(Invocation)> handler) {
    m_handler = std::move(handler);
}

// Both routes, script messages and raw bodies, end here. The pending call is wrapped in a Reply
// first, so that a missing handler is reported to the page like any other failure instead of
// leaving it waiting.
void Bridge::dispatch(std::string command, core::Body body, std::unique_ptr<PendingCall> call) {
    Reply reply = make_reply(m_main, std::move(call));
    if (!m_handler) {
        reply(std::unexpected(std::string("no command handler is installed")));
        return;
    }
    m_handler(Invocation{std::move(command), std::move(body), std::move(reply)});
}

// The pending call is made before any check, because each refusal below answers through it.
void Bridge::on_message(WebKitWebView* view, JSCValue* value, WebKitScriptMessageReply* reply) {
    auto call = std::make_unique<PendingMessageCall>(reply, jsc_value_get_context(value));
    if (!m_trusted(view)) {
        call->answer(std::unexpected(std::string(refused_sender_error)));
        return;
    }
    // Starts out as an error, which stands when the value is not a string; a string replaces it
    // with the parser's result or the parser's own error.
    std::expected<core::BridgeCall, std::string> message =
        std::unexpected(std::string("malformed bridge message"));
    if (jsc_value_is_string(value)) {
        g_autofree gchar* text = jsc_value_to_string(value);
        message = core::parse_bridge_message(text);
    }
    if (!message) {
        call->answer(std::unexpected(message.error()));
        return;
    }
    dispatch(std::move(message->command), core::Body{std::move(message->args)}, std::move(call));
}

void Bridge::on_raw_request(WebKitURISchemeRequest* request) {
    auto call = std::make_unique<PendingRawCall>(request);
    // Comes before the method, the length and the body are looked at, so a refused view has none
    // of its body read.
    if (!m_trusted(webkit_uri_scheme_request_get_web_view(request))) {
        call->answer(std::unexpected(std::string(refused_sender_error)));
        return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || g_strcmp0(method, "POST") != 0) {
        call->answer(std::unexpected(std::string("the bridge takes POST requests only")));
        return;
    }
    // Refuses an oversized body before allocating for it. A request without a hint gives 0 and
    // passes; on_body_chunk then counts what really arrives.
    const std::size_t declared = length_hint(webkit_uri_scheme_request_get_uri(request));
    if (declared > m_body_limit) {
        call->answer(std::unexpected(core::body_too_large_error(m_body_limit)));
        return;
    }
    // Ownership passes through read_more to on_body_chunk, which frees it. `call` ends here
    // unanswered; the request kept in the read state gets a new pending call once the outcome is
    // known.
    auto* read = new BodyRead{this,
                              retain(request),
                              adopt(webkit_uri_scheme_request_get_http_body(request)),
                              command_from_path(webkit_uri_scheme_request_get_path(request)),
                              {}};
    read->expected = declared;
    read_more(read);
}

void Bridge::read_more(BodyRead* read) {
    if (!read->stream) {
        on_body_chunk(nullptr, nullptr, read);  // an empty body
        return;
    }
    const std::size_t want = core::next_body_read(read->filled, read->expected);
    // Must come before data() is taken, as growing may move the buffer; the vector then stays
    // untouched until the callback. With 1000 bytes filled and 500 wanted, it grows to 1500 and
    // the read writes from offset 1000.
    read->bytes.resize(read->filled + want);
    g_input_stream_read_async(read->stream.get(), read->bytes.data() + read->filled, want,
                              G_PRIORITY_DEFAULT, m_cancel.get(), &Bridge::on_body_chunk, read);
}

// Takes the read state back, so every early return frees it. A negative count is an error, zero
// the end of the body, and a positive one a chunk after which reading goes on.
void Bridge::on_body_chunk(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    gssize got = 0;
    if (stream) {
        g_autoptr(GError) error = nullptr;
        got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
        if (got < 0) {
            // Has to be tested before anything uses read->bridge, which is no longer valid in this
            // case.
            if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                return;  // the bridge is gone; the request goes with the web view
            }
            PendingRawCall(read->request.get())
                .answer(std::unexpected("could not read the request body: " +
                                        std::string(error->message)));
            return;
        }
    }
    if (got > 0) {
        read->filled += static_cast<std::size_t>(got);
        // Checks the bytes received, whatever length was declared. A body of exactly the limit
        // passes; one byte more is refused.
        if (read->filled > read->bridge->m_body_limit) {
            PendingRawCall(read->request.get())
                .answer(std::unexpected(core::body_too_large_error(read->bridge->m_body_limit)));
            return;
        }
        // Kept aside because release() empties `read`; the state now belongs to the next read.
        Bridge* bridge = read->bridge;
        bridge->read_more(read.release());
        return;
    }
    // Cuts off the room the last read left unused, so the handler gets exactly the bytes that
    // arrived.
    read->bytes.resize(read->filled);
    auto call = std::make_unique<PendingRawCall>(read->request.get());
    read->bridge->dispatch(std::move(read->command), core::Body{std::move(read->bytes)},
                           std::move(call));
}

}  // namespace glimra::shell::gtk
