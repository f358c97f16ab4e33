/*
 * Lets a background task run a function on the main thread and wait for its end.
 */
#include <future>

#include "app/app.hpp"

namespace glimra::app {

void run_on_main_and_wait(App& app, const std::function<void()>& task) {
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because wait() keeps this frame alive until the task has run.
    app.shell.post_main([&] {
        task();
        done.set_value();
    });
    finished.wait();
}

}  // namespace glimra::app
