// The save dialog, which runs on the main thread while the asking worker waits.
#include <condition_variable>
#include <mutex>

#include "shell/gtk/gtk_shell_impl.hpp"
#include "shell/gtk/save_dialog.hpp"

namespace glimra::shell::gtk {

namespace {

using DialogResult = std::expected<std::optional<std::string>, std::string>;

// Where the worker waits for the answer.
class DialogAnswer {
public:
    void set(DialogResult result) {
        {
            std::lock_guard lock(m_mutex);
            if (m_result) return;
            m_result = std::move(result);
        }
        m_done.notify_all();
    }

    DialogResult wait() {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_result.has_value(); });
        return std::move(*m_result);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::optional<DialogResult> m_result;
};

// Handed to the main thread; answers exactly once, even when dropped unrun at shutdown.
class DialogTask {
public:
    DialogTask(SaveDialogOptions options, std::shared_ptr<DialogAnswer> answer)
        : m_options(std::move(options)), m_answer(std::move(answer)) {}
    ~DialogTask() { m_answer->set(std::unexpected(std::string("the program is ending"))); }
    DialogTask(const DialogTask&) = delete;
    DialogTask& operator=(const DialogTask&) = delete;

    void run() { m_answer->set(run_save_dialog(m_options)); }

private:
    SaveDialogOptions m_options;
    std::shared_ptr<DialogAnswer> m_answer;
};

}  // namespace

std::expected<std::optional<std::string>, std::string> GtkShell::save_dialog(
    const SaveDialogOptions& options) {
    if (std::this_thread::get_id() == m_main_thread) {
        return run_save_dialog(options);
    }
    auto answer = std::make_shared<DialogAnswer>();
    auto task = std::make_shared<DialogTask>(options, answer);
    m_main->post([task = std::move(task)] { task->run(); });
    return answer->wait();
}

}  // namespace glimra::shell::gtk
