#pragma once

class Sound;

// The chime "KeenBell13.wav" of the bundle's Resources folder. Tried once per process: the first call
// loads it, or finds it missing or unreadable, and every later call returns what the first one got.
Sound* KeenBell13();
