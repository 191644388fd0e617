#include "platform/QuitState.h"

#include <atomic>

namespace {
// Lock-free, so that a signal handler may set it.
std::atomic<bool> gBegun{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

namespace QuitState {
void Begin() {
    gBegun.store(true, std::memory_order_relaxed);
}
bool Begun() {
    return gBegun.load(std::memory_order_relaxed);
}
void Reset() {
    gBegun.store(false, std::memory_order_relaxed);
}
} // namespace QuitState
