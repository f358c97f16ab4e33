// SPDX-License-Identifier: MIT
#include "shell/gtk/reply_channel.hpp"

#include <mutex>

namespace glimra::shell::gtk {

namespace {

// Lets any thread answer a page call while the PendingCall itself is answered and released by the
// main loop. send takes the call out of m_call under the mutex and posts it with the result; a
// later send finds nothing and returns. The destructor also goes through send, so a channel
// dropped unanswered reports unanswered_error.
class ReplyChannel {
public:
    ReplyChannel(std::shared_ptr<MainQueue> main, std::unique_ptr<PendingCall> call)
        : m_main(std::move(main)), m_call(std::move(call)) {}
    ~ReplyChannel() { send(std::unexpected(std::string(unanswered_error))); }
    ReplyChannel(const ReplyChannel&) = delete;
    ReplyChannel& operator=(const ReplyChannel&) = delete;

    void send(std::expected<Json, std::string> result) {
        std::unique_ptr<PendingCall> call;
        {
            std::lock_guard lock(m_mutex);
            call = std::move(m_call);
        }
        if (!call) return;
        // WebKit objects are not thread-safe: the answer always goes through the main loop.
        std::shared_ptr<PendingCall> shared(std::move(call));
        if (!m_main->post([shared, result = std::move(result)]() mutable {
                shared->answer(std::move(result));
            })) {
            m_main->keep_for_main(std::move(shared));  // shutting down: only release it there
        }
    }

private:
    std::shared_ptr<MainQueue> m_main;
    std::mutex m_mutex;
    std::unique_ptr<PendingCall> m_call;
};

}  // namespace

Reply make_reply(std::shared_ptr<MainQueue> main, std::unique_ptr<PendingCall> call) {
    // Copies of the returned function share this channel, so its destructor runs when the last
    // copy goes.
    auto channel = std::make_shared<ReplyChannel>(std::move(main), std::move(call));
    return [channel](std::expected<Json, std::string> result) { channel->send(std::move(result)); };
}

}  // namespace glimra::shell::gtk
