#include "core/Lifetime.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& Destroyers() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

namespace Lifetime {
void AtTeardown(std::function<void()> destroy) {
    Destroyers().push_back(std::move(destroy));
}

void Teardown() {
    auto& list = Destroyers();
    while (!list.empty()) {
        auto destroy = std::move(list.back());
        list.pop_back();
        destroy();
    }
}
} // namespace Lifetime
