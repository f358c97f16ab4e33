// SPDX-License-Identifier: MIT
#include "shell/gtk/worker_pool.hpp"

#include <utility>

namespace glimra::shell::gtk {

using Task = std::function<void()>;

// Runs short tasks on an exclusive GLib pool of a fixed number of threads and long ones on a
// std::thread each. One mutex guards the stop flag, the running count, the pool pointer and the
// list of blocking threads. Once the flag is set, new tasks are refused and queued ones are
// destroyed unrun, while shutdown waits for those already running.
WorkerPool::WorkerPool(std::size_t threads)
    : m_pool(g_thread_pool_new_full(&WorkerPool::run_task, this, &WorkerPool::drop_task,
                                    static_cast<gint>(threads), TRUE, nullptr)) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::drop_task(gpointer task) {
    // A task may own a reply that answers when dropped.
    delete static_cast<Task*>(task);
}

void WorkerPool::run_task(gpointer data, gpointer self) {
    auto* pool = static_cast<WorkerPool*>(self);
    // Owns the task on both paths. The lock's inner scope ends before the task is destroyed, so
    // neither the task nor its captures' destructors run under the mutex.
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    {
        std::lock_guard lock(pool->m_mutex);
        if (pool->m_stopping) return;  // dropped unrun
        ++pool->m_running;
    }
    (*task)();
    task.reset();  // its captures go before the task counts as done
    std::lock_guard lock(pool->m_mutex);
    --pool->m_running;
}

void WorkerPool::spawn(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (m_stopping || !m_pool) {
        return;
    }
    // The pool carries bare pointers, so the task moves to the heap; run_task takes it back into a
    // unique_ptr.
    g_thread_pool_push(m_pool, new Task(std::move(task)), nullptr);
}

void WorkerPool::spawn_blocking(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (m_stopping) {
        return;
    }
    // Finished threads are joined at each new start, so the list does not grow with every task
    // ever run.
    reap_finished_blocking();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_blocking.push_back(Blocking{std::thread([task = std::move(task), done]() mutable {
                                      task();
                                      task = nullptr;  // its captures go before the flag flips
                                      done->store(true);
                                  }),
                                  done});
}

// Call with `m_mutex` held. The join is brief, as the flag is the last thing a thread sets.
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

void WorkerPool::stop() {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
}

bool WorkerPool::busy() {
    std::lock_guard lock(m_mutex);
    // Counts queued tasks too, even after stop(), until a pool thread has picked them up.
    if (m_running > 0 || (m_pool && g_thread_pool_unprocessed(m_pool) > 0)) return true;
    for (const auto& b : m_blocking) {
        if (!b.done->load()) return true;
    }
    return false;
}

// Must not be called from one of the pool's own tasks, which would wait for itself.
void WorkerPool::shutdown() {
    GThreadPool* pool = nullptr;
    std::list<Blocking> blocking;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Taken out under the lock but waited for without it, because run_task needs the mutex to
        // finish. A second call finds null and an empty list.
        pool = std::exchange(m_pool, nullptr);
        blocking.swap(m_blocking);
    }
    if (pool) {
        // Queued tasks are handed to the pool's threads, which drop them; then they end.
        g_thread_pool_free(pool, FALSE, TRUE);
    }
    for (auto& b : blocking) {
        b.thread.join();
    }
}

}  // namespace glimra::shell::gtk
