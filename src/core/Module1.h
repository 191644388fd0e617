#pragma once

#include <cstdint>

// The main window's last known position, which places the Preferences window.
namespace Module1 {
inline int32_t WindowLeft = 0;
inline int32_t WindowTop = 0;
} // namespace Module1
