#include "shell/gtk/worker_pool.hpp"

namespace glimra::shell::gtk {

WorkerPool::WorkerPool(std::size_t threads) {
    m_threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void WorkerPool::spawn_blocking(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        return;
    }
    reap_finished_blocking();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_blocking.push_back(Blocking{std::thread([task = std::move(task), done]() mutable {
                                      task();
                                      task = nullptr;  // its captures go before the flag flips
                                      done->store(true);
                                  }),
                                  done});
}

void WorkerPool::reap_finished_blocking() {
    for (auto it = m_blocking.begin(); it != m_blocking.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_blocking.erase(it);
        } else {
            ++it;
        }
    }
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            ++m_running;
        }
        task();
        task = nullptr;
        std::lock_guard lock(m_mutex);
        --m_running;
    }
}

void WorkerPool::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
    }
    m_wake.notify_all();
    // `dropped` goes here, outside the lock: a task may own a reply that answers on drop.
}

bool WorkerPool::busy() {
    std::lock_guard lock(m_mutex);
    if (m_running > 0) return true;
    for (const auto& b : m_blocking) {
        if (!b.done->load()) return true;
    }
    return false;
}

void WorkerPool::shutdown() {
    stop();
    std::list<Blocking> blocking;
    {
        std::lock_guard lock(m_mutex);
        blocking.swap(m_blocking);
    }
    for (auto& t : m_threads) {
        if (t.joinable()) t.join();
    }
    m_threads.clear();
    for (auto& b : blocking) {
        b.thread.join();
    }
}

}  // namespace glimra::shell::gtk
