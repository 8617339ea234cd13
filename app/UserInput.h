// Mouse input and the selection commands, from the window (main thread) to the scene (render
// thread), and what the scene asks of the desktop in return.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct MouseInput {
    enum Type : std::uint8_t { Press, Move, Release };  // the left button; Move with or without it
    Type type = Move;
    float x = 0, y = 0;  // client-area pixels, y downward
};

// Key codes beyond the virtual-key range, for the scene's onKey.
namespace command {
constexpr int SelectAll = 0x10000 | 'A';  // Ctrl+A
constexpr int Copy = 0x10000 | 'C';       // Ctrl+C, Ctrl+Insert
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

// Written by the render thread, served by the main thread, which owns the window: texts are
// handed over whole, a newer one replacing one not yet served.
struct DesktopRequests {
    std::atomic<std::string*> clipboard{nullptr};  // UTF-8 for the clipboard
    std::atomic<std::string*> address{nullptr};    // an http, https or mailto address to open
    std::atomic<bool> overLink{false};             // the pointer rests on an address
    std::atomic<bool> selectionStanding{false};    // Escape clears it rather than ending

    static void hand(std::atomic<std::string*>& slot, std::string text) {
        delete slot.exchange(new std::string(std::move(text)));
    }
    ~DesktopRequests() {
        delete clipboard.exchange(nullptr);
        delete address.exchange(nullptr);
    }
};
