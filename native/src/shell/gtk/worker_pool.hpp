#pragma once
// Background work: a small fixed pool for short tasks, and threads of their own for tasks that
// block for a long time (the scroll capture), all joined at shutdown.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace glimra::shell::gtk {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();  // same as shutdown()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void spawn(std::function<void()> task);
    void spawn_blocking(std::function<void()> task);

    // Refuses new tasks and drops queued ones; running tasks go on. Any thread.
    void stop();
    // True while a task still runs (after stop(), until every thread is done with its task).
    [[nodiscard]] bool busy();
    // stop(), then joins every thread. Idempotent.
    void shutdown();

private:
    struct Blocking {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void work();
    void reap_finished_blocking();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::size_t m_running = 0;
    std::vector<std::thread> m_threads;
    std::list<Blocking> m_blocking;
};

}  // namespace glimra::shell::gtk
