#include "core/Lifetime.h"

#include "platform/QuitState.h"

#include <set>
#include <vector>

namespace {
std::vector<std::function<void()>>& Destroyers() {
    static std::vector<std::function<void()>> list;
    return list;
}
std::set<const void*>& Registered() {
    static std::set<const void*> keys;
    return keys;
}
} // namespace

namespace Lifetime {
void AtTeardown(std::function<void()> destroy) {
    Destroyers().push_back(std::move(destroy));
}

void AtTeardownOnce(const void* key, std::function<void()> destroy) {
    if (Registered().insert(key).second) AtTeardown(std::move(destroy));
}

void Teardown() {
    Registered().clear();
    auto& list = Destroyers();
    while (!list.empty()) {
        auto destroy = std::move(list.back());
        list.pop_back();
        destroy();
    }
    // The program's life in this process has ended with its quit; one started anew has none yet.
    QuitState::Reset();
}
} // namespace Lifetime
