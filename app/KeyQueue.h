// Keys from the window (main thread) to the scene (render thread), in order, without a lock.
#pragma once

#include <atomic>
#include <cstdint>

// One producer, one consumer. Fixed size: at the message loop's pace of one event per 5 ms it
// holds over a second of keys while a frame stalls; keys beyond that are dropped.
class KeyQueue {
public:
    static constexpr std::uint32_t capacity = 256;

    // Main thread. False when the queue is full and the key was dropped.
    bool push(int key) {
        const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == capacity) return false;
        keys_[tail % capacity] = key;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Render thread. False when no key is waiting.
    bool pop(int& key) {
        const std::uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        key = keys_[head % capacity];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    int keys_[capacity] = {};
    std::atomic<std::uint32_t> head_{0};  // next to pop; counters wrap, capacity divides 2^32
    std::atomic<std::uint32_t> tail_{0};  // next to push
};
