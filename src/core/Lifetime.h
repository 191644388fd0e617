#pragma once

#include <functional>

// The program's one-instance objects (the application object, the windows, the menu bars) are made on
// first reference and live until the process ends. Each registers here how it is destroyed, so that
// the end of the program, or a test that starts the program afresh, can take them all down in the
// reverse order of their creation.
namespace Lifetime {
void AtTeardown(std::function<void()> destroy);
void Teardown();

// Holds a newly made one-instance object in `slot` until teardown, which deletes it and empties the
// slot again.
template <typename T> T* Keep(T*& slot, T* object) {
    slot = object;
    AtTeardown([&slot] {
        delete slot;
        slot = nullptr;
    });
    return object;
}
} // namespace Lifetime
