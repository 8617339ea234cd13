// The song heap: a bump allocator over big zero-filled chunks, freed all at once when the song
// ends. A ceiling on its total keeps a module's counts from exhausting the machine.
#include <cstdlib>
#include <new>

#include "music/Internal.h"

// Under AddressSanitizer the free part of a chunk stays poisoned and every allocation is followed
// by poisoned bytes, so that a read past one is reported although a chunk holds many.
#if defined(__SANITIZE_ADDRESS__)
#define SONG_HEAP_FENCES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SONG_HEAP_FENCES 1
#endif
#endif
#ifdef SONG_HEAP_FENCES
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace xm {

namespace {

constexpr std::size_t chunkBytes = std::size_t(1) << 20;
constexpr std::size_t alignment = 16;
#ifdef SONG_HEAP_FENCES
constexpr std::size_t fenceBytes = 16;
#else
constexpr std::size_t fenceBytes = 0;
#endif

struct alignas(alignment) Chunk {
    Chunk* next;
    std::size_t size;  // usable bytes after the header
    std::size_t used;
};

struct SongHeap {
    bool exists;
    Chunk* chunks;      // the newest first; allocations come from it
    std::size_t total;  // bytes handed out and lost to chunk tails
    std::size_t limit;
};

SongHeap heap{false, nullptr, 0, defaultSongHeapLimit};

std::uint8_t* payload(Chunk* chunk) { return reinterpret_cast<std::uint8_t*>(chunk + 1); }

}  // namespace

bool createSongHeap() {
    destroySongHeap();
    heap.exists = true;
    return true;
}

void* songAlloc(std::size_t bytes) {
    if (!heap.exists) return nullptr;
    if (bytes == 0) bytes = 1;
    if (bytes > heap.limit) return nullptr;
    const std::size_t wanted = bytes;
    bytes = (bytes + fenceBytes + alignment - 1) & ~(alignment - 1);
    Chunk* chunk = heap.chunks;
    if (chunk == nullptr || chunk->size - chunk->used < bytes) {
        const std::size_t size = bytes > chunkBytes ? bytes : chunkBytes;
        if (size > heap.limit - heap.total) return nullptr;
        chunk = static_cast<Chunk*>(std::calloc(1, sizeof(Chunk) + size));
        if (chunk == nullptr) return nullptr;
        heap.total += size;
        chunk->size = size;
        ASAN_POISON_MEMORY_REGION(payload(chunk), size);
        // A big allocation gets a chunk of its own behind the current one, so that the
        // current chunk's free tail stays in use.
        if (heap.chunks != nullptr && size > chunkBytes) {
            chunk->next = heap.chunks->next;
            heap.chunks->next = chunk;
        } else {
            chunk->next = heap.chunks;
            heap.chunks = chunk;
        }
    }
    void* result = payload(chunk) + chunk->used;
    chunk->used += bytes;
    ASAN_UNPOISON_MEMORY_REGION(result, wanted);
    return result;
}

bool songHeapExists() { return heap.exists; }

void destroySongHeap() {
    for (Chunk* chunk = heap.chunks; chunk != nullptr;) {
        Chunk* next = chunk->next;
        ASAN_UNPOISON_MEMORY_REGION(payload(chunk), chunk->size);
        std::free(chunk);
        chunk = next;
    }
    heap.chunks = nullptr;
    heap.total = 0;
    heap.exists = false;
}

void setSongHeapLimit(std::size_t bytes) { heap.limit = bytes; }

std::size_t songHeapBytes() { return heap.total; }

}  // namespace xm
