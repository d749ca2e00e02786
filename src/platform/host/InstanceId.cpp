/*
 * Hands out process-wide ids from one atomic counter, so concurrent callers get different numbers.
 */
#include "platform/host/InstanceId.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace host {

int NewInstanceId() {
    // Wider than int, so passing INT_MAX is noticed instead of wrapping.
    static std::atomic<long long> next{1};
    long long id = next.fetch_add(1, std::memory_order_relaxed);
    if (id > INT_MAX) {
        std::fputs("host: instance ids exhausted\n", stderr);
        std::abort();
    }
    return static_cast<int>(id);
}

}  // namespace host
