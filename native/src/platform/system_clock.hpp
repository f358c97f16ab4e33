// SPDX-License-Identifier: MIT
#pragma once
// Real time: the steady clock and a sleeping thread.
#include "platform/platform.hpp"

namespace glimra::platform {

class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override;
    void sleep_for(std::chrono::milliseconds duration) override;
};

}  // namespace glimra::platform
