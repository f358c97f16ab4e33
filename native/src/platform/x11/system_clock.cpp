/*
 * Reads the steady clock, which wall-clock changes do not move, and sleeps by blocking the calling
 * thread.
 */
#include "platform/x11/system_clock.hpp"

#include <thread>

namespace glimra::platform::x11 {

std::chrono::steady_clock::time_point SystemClock::now() {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleep_for(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace glimra::platform::x11
