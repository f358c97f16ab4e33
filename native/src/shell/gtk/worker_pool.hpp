// SPDX-License-Identifier: MIT
#pragma once
// Background work: a small GLib thread pool for short tasks, and threads of their own for tasks
// that block for a long time (the scroll capture), all finished at shutdown.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include <glib.h>

namespace glimra::shell::gtk {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();  // same as shutdown()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void spawn(std::function<void()> task);
    // A long task would hold one of the pool's few threads for its whole run, so it gets a
    // thread of its own.
    void spawn_blocking(std::function<void()> task);

    // Refuses new tasks; queued ones are dropped unrun, running ones go on. Any thread.
    void stop();
    // True while a task still runs or waits to be dropped.
    [[nodiscard]] bool busy();
    // stop(), then waits for every thread. Idempotent.
    void shutdown();

private:
    struct Blocking {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    static void run_task(gpointer task, gpointer self);
    static void drop_task(gpointer task);
    void reap_finished_blocking();

    std::mutex m_mutex;
    GThreadPool* m_pool = nullptr;
    bool m_stopping = false;
    std::size_t m_running = 0;
    std::list<Blocking> m_blocking;
};

}  // namespace glimra::shell::gtk
