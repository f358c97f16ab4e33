// SPDX-License-Identifier: MIT
// One way for a background task to run a step on the main thread and wait for it.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "shell/shell.hpp"

namespace glimra::shell {

namespace {

class Handoff {
public:
    void finish(bool ran) {
        {
            std::lock_guard lock(m_mutex);
            if (m_finished) return;
            m_finished = true;
            m_ran = ran;
        }
        m_done.notify_all();
    }

    bool wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished; });
        return m_ran;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_ran = false;
};

// Travels through the queue. Dropped unrun (the queue closed), it still wakes the waiter, which
// then never has its task touched again.
class Ticket {
public:
    Ticket(std::shared_ptr<Handoff> handoff, const std::function<void()>& task)
        : m_handoff(std::move(handoff)), m_task(&task) {}
    ~Ticket() { m_handoff->finish(false); }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;

    void run() {
        (*m_task)();
        m_handoff->finish(true);
    }

private:
    std::shared_ptr<Handoff> m_handoff;
    const std::function<void()>* m_task;
};

}  // namespace

std::expected<void, std::string> run_on_main_and_wait(Tasks& tasks,
                                                      const std::function<void()>& task) {
    if (tasks.on_main_thread()) {
        task();
        return {};
    }
    auto handoff = std::make_shared<Handoff>();
    tasks.post_main([ticket = std::make_shared<Ticket>(handoff, task)] { ticket->run(); });
    if (!handoff->wait()) return std::unexpected(std::string("the program is ending"));
    return {};
}

}  // namespace glimra::shell
