// Built twice: plainly for the product (every hook inert), and with ZARVIK_TEST_HOOKS for the
// test build, where ZARVIK_FAULT names a fault to force and ZARVIK_TRACE a file for the notes.
#include "app/TestHooks.h"

#ifdef ZARVIK_TEST_HOOKS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#endif

namespace hooks {

#ifdef ZARVIK_TEST_HOOKS

namespace {

// ZARVIK_FAULT values, in the order of Fault.
constexpr const char* faultNames[] = {"missing-bitmap", "missing-buffer-objects", "missing-swap-control",
                                      "update-throws"};

struct Trace {
    std::mutex lock;
    std::FILE* file = nullptr;
    bool opened = false;
    std::string previous;
};
// Never destroyed: every thread notes, also while another one ends the process.
Trace& trace = *new Trace;

void write(const char* event, bool once) {
    std::lock_guard<std::mutex> hold(trace.lock);
    if (!trace.opened) {
        trace.opened = true;
        const char* path = std::getenv("ZARVIK_TRACE");
        if (path != nullptr && path[0] != '\0') trace.file = std::fopen(path, "a");
    }
    if (trace.file == nullptr || (once && trace.previous == event)) return;
    trace.previous = event;
    std::fprintf(trace.file, "%s\n", event);
    std::fflush(trace.file);
}

}  // namespace

bool faultRequested(Fault fault) {
    const char* wanted = std::getenv("ZARVIK_FAULT");
    return wanted != nullptr && std::strcmp(wanted, faultNames[static_cast<int>(fault)]) == 0;
}

void note(const char* event) { write(event, false); }
void noteFrame() { write("frame", true); }

void noteKey(const char* what, int key) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %02x", what, key & 0xFF);
    note(line);
}

void noteNumber(const char* what, long number) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %ld", what, number);
    note(line);
}

void noteView(bool shown, bool gliding, bool autoScroll, int top, int flashTenths) {
    // Only the render thread calls it; a fixed buffer keeps the frame free of allocations.
    static char last[80];
    char line[80];
    const int n = std::snprintf(line, sizeof line, "view %s %s %s top %d", shown ? "shown" : "hidden",
                                gliding ? "gliding" : "resting", autoScroll ? "auto" : "manual", top);
    if (flashTenths >= 0 && n > 0) std::snprintf(line + n, sizeof line - n, " flash %d", flashTenths);
    if (std::strcmp(line, last) == 0) return;
    std::memcpy(last, line, sizeof line);
    note(line);
}

#else

bool faultRequested(Fault) { return false; }
void note(const char*) {}
void noteKey(const char*, int) {}
void noteFrame() {}
void noteNumber(const char*, long) {}
void noteView(bool, bool, bool, int, int) {}

#endif

}  // namespace hooks
