// SPDX-License-Identifier: MIT
#include "shell/gtk/main_queue.hpp"

namespace glimra::shell::gtk {

std::shared_ptr<MainQueue> MainQueue::create() {
    return std::shared_ptr<MainQueue>(new MainQueue());
}

MainQueue::~MainQueue() {
    // close() normally ran on the main thread already; this only covers an early failure.
    if (m_source) {
        g_source_destroy(m_source);
        g_source_unref(m_source);
    }
}

bool MainQueue::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return false;
    }
    m_tasks.push_back(std::move(task));
    if (!m_source) {
        // One idle source drains everything posted until it runs.
        m_source = g_idle_source_new();
        g_source_set_priority(m_source, G_PRIORITY_DEFAULT);
        g_source_set_callback(m_source, &MainQueue::on_idle, this, nullptr);
        g_source_attach(m_source, g_main_context_default());
    }
    return true;
}

gboolean MainQueue::on_idle(gpointer self) {
    auto* queue = static_cast<MainQueue*>(self);
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(queue->m_mutex);
        tasks.swap(queue->m_tasks);
        g_source_unref(queue->m_source);
        queue->m_source = nullptr;
    }
    for (auto& task : tasks) {
        task();
    }
    return G_SOURCE_REMOVE;
}

void MainQueue::close() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_tasks);
        if (m_source) {
            g_source_destroy(m_source);
            g_source_unref(m_source);
            m_source = nullptr;
        }
    }
    // Destroyed here, outside the lock: a task may own a reply that posts again.
}

void MainQueue::keep_for_main(std::shared_ptr<void> object) {
    std::lock_guard lock(m_mutex);
    m_kept.push_back(std::move(object));
}

void MainQueue::release_kept() {
    std::vector<std::shared_ptr<void>> kept;
    {
        std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
    }
}

}  // namespace glimra::shell::gtk
