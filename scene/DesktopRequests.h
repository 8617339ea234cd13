// What the scene asks of the desktop: the clipboard, an address to open, the pointer's shape.
#pragma once

#include <atomic>
#include <string>
#include <utility>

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
