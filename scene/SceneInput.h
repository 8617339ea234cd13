// What the scene is told beyond the key codes: the mouse in picture pixels and the selection
// commands. The window makes them out of its events (app/GLWindow.cpp).
#pragma once

#include <cstdint>

struct MouseInput {
    enum Type : std::uint8_t { Press, Move, Release };  // the left button; Move with or without it
    Type type = Move;
    float x = 0, y = 0;  // client-area pixels, y downward
};

// Key codes beyond the virtual-key range, for the scene's onKey.
namespace command {
constexpr int SelectAll = 0x10000 | 'A';  // Ctrl+A
constexpr int Copy = 0x10000 | 'C';       // Ctrl+C, Ctrl+Insert
}  // namespace command
