#pragma once

#include <QPointer>
#include <functional>

// The program's one-instance objects (the application object, the windows, the menu bars) are made on
// first reference and live until the process ends. Each registers here how it is destroyed, so that
// the end of the program, or a test that starts the program afresh, can take them all down in the
// reverse order of their creation.
namespace Lifetime {
void AtTeardown(std::function<void()> destroy);
void Teardown();
// Registers the destroyer once for the key until the next teardown; later calls with the same key do
// nothing.
void AtTeardownOnce(const void* key, std::function<void()> destroy);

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

// The same for an object that may end before teardown (a window that deletes itself when it closes
// and is made anew when next opened): the slot forgets it when it is destroyed, so that neither the
// program nor teardown is left with a dangling pointer, and teardown deletes it only while it lives.
template <typename T> T* Keep(QPointer<T>& slot, T* object) {
    slot = object;
    AtTeardownOnce(&slot, [&slot] {
        delete slot.data();
        slot = nullptr;
    });
    return object;
}
} // namespace Lifetime
