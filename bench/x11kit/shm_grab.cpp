/*
 * Times how long the X server needs to copy the whole root window into shared memory. ShmSegment
 * sets up the image header, the memory and the server's attachment once, and every grab reuses
 * them, so no setup cost enters the timings. If the extension, the setup or a single grab fails,
 * the caller gets nothing rather than a shorter list.
 */
#include "shm_grab.hpp"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "display.hpp"

namespace glimra::bench {

namespace {

// The segment, its attachment and the image header, released in reverse order.
class ShmSegment {
public:
    ShmSegment(Display* display, int width, int height) : m_display(display) {
        const int screen = DefaultScreen(display);
        // The header is made first, without pixels, because its bytes_per_line, padding included,
        // decides the size of the segment.
        m_image =
            XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                            ZPixmap, nullptr, &m_info, width, height);
        if (!m_image) return;
        m_info.shmid =
            shmget(IPC_PRIVATE, std::size_t(m_image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (m_info.shmid < 0) return;
        m_info.shmaddr = m_image->data = static_cast<char*>(shmat(m_info.shmid, nullptr, 0));
        m_info.readOnly = False;
        m_attached = XShmAttach(display, &m_info);
        // XShmAttach only queues a request; the sync makes the server handle it before the first
        // grab is timed.
        XSync(display, False);
    }
    ~ShmSegment() {
        if (m_attached) {
            XShmDetach(m_display, &m_info);
            // The server must have let go before the memory is unmapped and removed below.
            XSync(m_display, False);
        }
        if (m_info.shmaddr) shmdt(m_info.shmaddr);
        if (m_info.shmid >= 0) shmctl(m_info.shmid, IPC_RMID, nullptr);
        if (m_image) {
            m_image->data = nullptr;
            XDestroyImage(m_image);
        }
    }
    ShmSegment(const ShmSegment&) = delete;
    ShmSegment& operator=(const ShmSegment&) = delete;

    [[nodiscard]] bool usable() const { return m_attached; }
    XImage* image() { return m_image; }

private:
    Display* m_display;
    // 0 is a valid segment id, so -1 stands for none, and the destructor tests for >= 0.
    XShmSegmentInfo m_info{.shmseg = 0, .shmid = -1, .shmaddr = nullptr, .readOnly = False};
    XImage* m_image = nullptr;
    bool m_attached = false;
};

}  // namespace

std::optional<std::vector<double>> time_shm_get_image(Display* display, int runs) {
    if (!XShmQueryExtension(display)) return std::nullopt;
    const int screen = DefaultScreen(display);
    ShmSegment segment(display, DisplayWidth(display, screen), DisplayHeight(display, screen));
    if (!segment.usable()) return std::nullopt;
    const Window root = RootWindow(display, screen);
    std::vector<double> out;
    for (int i = 0; i <= runs; ++i) {
        const auto t0 = Clock::now();
        if (!XShmGetImage(display, root, segment.image(), 0, 0, AllPlanes)) return std::nullopt;
        if (i > 0) out.push_back(ms_between(t0, Clock::now()));
    }
    return out;
}

}  // namespace glimra::bench
