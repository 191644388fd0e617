#pragma once

#include <functional>

// The system beep, with which a refused drop or command answers.
void Beep();
// Test seam: while set, a beep calls this instead of sounding.
void SetBeepHandler(std::function<void()> handler);
