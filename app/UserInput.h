// Mouse input from the window (main thread) to the scene (render thread), in turn with the keys.
// The inputs themselves are the scene's (scene/SceneInput.h); what it asks of the desktop in
// return is scene/DesktopRequests.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "scene/SceneInput.h"

namespace command {
// In the key queue, where the next mouse input takes its turn: keys and mouse stay in order.
constexpr int MouseTurn = 0x20000;
}  // namespace command

// One producer, one consumer, as the key queue: a fixed ring, full means dropped.
class MouseQueue {
public:
    static constexpr std::uint32_t capacity = 256;

    bool push(const MouseInput& input) {
        const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity) return false;
        inputs_[tail % capacity] = input;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(MouseInput& input) {
        const std::uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        input = inputs_[head % capacity];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    MouseInput inputs_[capacity] = {};
    std::atomic<std::uint32_t> head_{0};
    std::atomic<std::uint32_t> tail_{0};
};
