// Replaces the array forms of new and delete for the test program; plain malloc underneath, so
// the leak checker of a sanitizer build still sees every block.
#include "LineBlockCounter.h"

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "document/BuiltinDocument.h"

namespace {

struct Record {
    void* pointer;
    std::size_t size;
    int frees;
};

struct Watch {
    bool on = false;
    std::size_t count = 0;
    Record records[1 << 16];
    std::size_t builtinFrees = 0;
    std::size_t unknown = 0;
    std::size_t failAfter = SIZE_MAX;
};
Watch watch;

void* allocate(std::size_t size) {
    if (watch.on && watch.failAfter-- == 0) throw std::bad_alloc();
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) throw std::bad_alloc();
    if (watch.on && watch.count < std::size(watch.records)) watch.records[watch.count++] = {pointer, size, 0};
    return pointer;
}

void release(void* pointer) {
    if (pointer == nullptr) return;
    if (watch.on) {
        // The newest record wins: an address freed and handed out again is a new block.
        for (std::size_t i = watch.count; i-- > 0;) {
            if (watch.records[i].pointer == pointer) {
                if (watch.records[i].frees++ == 0) std::free(pointer);
                return;  // a second free is counted, not done
            }
        }
        for (const char* line : builtinDocumentLines) {
            if (line == pointer) {
                ++watch.builtinFrees;
                return;  // freeing a constant would crash; counting it is enough to fail
            }
        }
        ++watch.unknown;
    }
    std::free(pointer);
}

}  // namespace

void* operator new[](std::size_t size) { return allocate(size); }
void operator delete[](void* pointer) noexcept { release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { release(pointer); }

namespace lineblocks {

void startWatching() {
    watch.count = 0;
    watch.builtinFrees = 0;
    watch.unknown = 0;
    watch.failAfter = SIZE_MAX;
    watch.on = true;
}
void stopWatching() { watch.on = false; }
void failAfter(std::size_t successes) { watch.failAfter = successes; }

std::size_t allocated(std::size_t size) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < watch.count; ++i) n += watch.records[i].size == size;
    return n;
}

bool allFreedExactlyOnce() {
    for (std::size_t i = 0; i < watch.count; ++i)
        if (watch.records[i].frees != 1) return false;
    return watch.unknown == 0;
}

std::size_t freesOfBuiltinLines() { return watch.builtinFrees; }
std::size_t unknownFrees() { return watch.unknown; }

}  // namespace lineblocks
