// SPDX-License-Identifier: MIT
#include "platform/system_clock.hpp"

#include <thread>

namespace glimra::platform {

// Both calls go straight to the standard library; setting the wall clock does not move the time
// returned.
std::chrono::steady_clock::time_point SystemClock::now() {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleep_for(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

}  // namespace glimra::platform
