#pragma once

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace zr {

// The processors this process may run on (fewer than the machine's under `taskset` or a cgroup).
inline int processorsAllowed() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    return std::max(1, CPU_COUNT(&allowed));
}

// Runs `work` on `count` threads at once, the calling one among them, and returns once every one
// has ended. Each call of `work` takes its share from what they all share (a counter, say), so
// that when no more threads can be had, those running, this one included, do it all.
template <class Work>
void workSideBySide(int count, const Work& work) {
    std::vector<std::thread> helpers;
    for (int t = 1; t < count; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
}

} // namespace zr
