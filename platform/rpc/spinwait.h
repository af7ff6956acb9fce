#pragma once
// How long a thread that waits for the network polls before it sleeps. On
// loopback and a LAN the next answer or request often comes sooner than a
// sleeping thread would wake up, so the caller and an idle worker poll for a
// few microseconds first (yielding, in case the machine is busy). When the
// process may run on one CPU only, polling just takes time from the thread it
// waits for, and nobody polls.

#include <chrono>

#include <sched.h>

namespace zelkor::rpc {

inline std::chrono::microseconds spinTime()
{
    static const std::chrono::microseconds time = [] {
        cpu_set_t cpus;
        const bool several = sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 1;
        return std::chrono::microseconds(several ? 50 : 0);
    }();
    return time;
}

} // namespace zelkor::rpc
