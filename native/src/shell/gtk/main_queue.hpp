// SPDX-License-Identifier: MIT
#pragma once
// Work handed to the GTK main loop from any thread, run in the order it was posted.
// Not g_main_context_invoke_full: that runs a task at once when posted on the main thread,
// inside whatever posted it (a capture started from a page's call), and it cannot drop the
// tasks still waiting at shutdown, which refer to the program's state.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <glib.h>

namespace glimra::shell::gtk {

class MainQueue {
public:
    // Created on the main thread; tasks run in the default main context.
    static std::shared_ptr<MainQueue> create();
    ~MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Any thread. False once closed: the task is dropped on the calling thread.
    bool post(std::function<void()> task);

    // Main thread. Drops the tasks still waiting and refuses later ones.
    void close();

    // Any thread: keeps `object` until release_kept() so that its last reference is dropped
    // on the main thread (WebKit objects whose answer could not be posted any more).
    void keep_for_main(std::shared_ptr<void> object);
    // Main thread.
    void release_kept();

private:
    MainQueue() = default;
    static gboolean on_idle(gpointer self);

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    GSource* m_source = nullptr;  // pending dispatch, if any
    bool m_closed = false;
    std::vector<std::shared_ptr<void>> m_kept;
};

}  // namespace glimra::shell::gtk
