#pragma once
// spinUntil: polls a condition for a few microseconds before a thread goes to
// sleep on a condition variable. On loopback and LAN round trips a wake-up
// costs as much as the network; answers that arrive within the spin skip it.

#include <chrono>
#include <thread>

namespace zelkor::rpc {

inline constexpr std::chrono::microseconds kSpinTime {50};

template <typename Condition>
bool spinUntil(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    do {
        if (condition())
            return true;
        // Yield rather than pause: on a busy machine the thread we wait for may need this core.
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < until);
    return condition();
}

} // namespace zelkor::rpc
