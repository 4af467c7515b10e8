// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/local_clock.h"

namespace {

class SystemClock final : public LocalClock {
public:
    std::tm Now() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills `local` itself rather than returning a shared static buffer.
        localtime_r(&now, &local);
        return local;
    }
};

// Not owned. nullptr means that CurrentLocalClock gives the system clock.
const LocalClock* installedClock = nullptr;

}  // namespace

const LocalClock& SystemLocalClock() {
    // Constructed on the first call and shared by every later call.
    static const SystemClock clock;
    return clock;
}

const LocalClock& CurrentLocalClock() {
    return installedClock != nullptr ? *installedClock : SystemLocalClock();
}

void SetLocalClock(const LocalClock* clock) { installedClock = clock; }

// Keeping the previous clock lets nested scopes restore clocks in reverse order.
ScopedLocalClock::ScopedLocalClock(const LocalClock& clock) : previous_(installedClock) {
    installedClock = &clock;
}

ScopedLocalClock::~ScopedLocalClock() { installedClock = previous_; }
