// The byte source a module loads from: an embedded raw-data resource, a memory image, or a file
// read through an 8 KiB cache. Reads past the end deliver nothing and leave the destination as it was.
#include <algorithm>
#include <cstring>

#include "music/Internal.h"
#include "music/Xm.h"
#include "platform/File.h"
#include "platform/Resources.h"

namespace xm {

namespace {

enum class SourceKind { Resource, Memory, File };

constexpr std::int64_t cacheBytes = 8192;

struct ModuleSource {
    SourceKind kind;
    const void* name;          // resource name or id, memory address, or path
    std::uint32_t param;       // resource module, or memory size
    const std::uint8_t* data;  // resource and memory
    std::int64_t size;
    platform::File* file;
    // Kept 64-bit so that a file's counts, however large, cannot overflow it; it only ever
    // grows by what the loader asks for and is never negative.
    std::int64_t position;
    std::int64_t cacheStart;   // file offset of the cached 8 KiB, a multiple of 8192
    std::int64_t cacheFilled;  // bytes of it the file delivered
    bool cacheValid;
    // Where the bytes end: a memory image's size, a file's size when it was opened.
    std::int64_t end;
    std::uint8_t cache[cacheBytes];
};

ModuleSource source;

// Reads up to n bytes at `offset`; what the file does not deliver stays untouched.
std::int64_t readFileAt(std::int64_t offset, std::uint8_t* destination, std::int64_t n) {
    platform::seekFile(source.file, offset);
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t got =
            platform::readFile(source.file, destination + done, static_cast<std::size_t>(n - done));
        if (got <= 0) break;
        done += got;
    }
    return done;
}

// The file's size, found with one-byte reads (the file layer tells no sizes): doubling up to
// a byte that is not there, then halving between the last byte found and it.
std::int64_t probeFileSize() {
    std::uint8_t byte;
    const auto has = [&byte](std::int64_t offset) { return readFileAt(offset, &byte, 1) == 1; };
    if (!has(0)) return 0;
    std::int64_t there = 0, missing = 1;
    while (has(missing)) {
        there = missing;
        if (missing > (std::int64_t(1) << 61)) return missing;
        missing *= 2;
    }
    while (missing - there > 1) {
        const std::int64_t middle = there + (missing - there) / 2;
        (has(middle) ? there : missing) = middle;
    }
    return missing;
}

void readThroughCache(std::uint8_t* destination, std::int64_t wanted) {
    while (wanted > 0) {
        if (source.cacheValid && source.position >= source.cacheStart &&
            source.position < source.cacheStart + cacheBytes) {
            const std::int64_t inCache = std::min(wanted, source.cacheStart + cacheBytes - source.position);
            // Bytes of the block beyond the end of the file are skipped, not delivered.
            const std::int64_t delivered =
                std::clamp(source.cacheStart + source.cacheFilled - source.position, std::int64_t(0), inCache);
            std::memcpy(destination, source.cache + (source.position - source.cacheStart), delivered);
            destination += inCache;
            source.position += inCache;
            wanted -= inCache;
            if (wanted == 0) break;
        }
        const std::int64_t direct = ((source.position + wanted) & ~(cacheBytes - 1)) - source.position;
        if (direct > 0) {
            readFileAt(source.position, destination, direct);
            destination += direct;
            source.position += direct;
            wanted -= direct;
        }
        source.cacheStart = source.position & ~(cacheBytes - 1);
        source.cacheFilled = readFileAt(source.cacheStart, source.cache, cacheBytes);
        source.cacheValid = true;
    }
}

}  // namespace

void selectSource(const void* name, std::uint32_t param, std::uint32_t flags) {
    if (source.file != nullptr) closeSource();
    source.kind = (flags & XM_SOURCE_MEMORY) ? SourceKind::Memory
                  : (flags & XM_SOURCE_FILE) ? SourceKind::File
                                             : SourceKind::Resource;
    source.name = name;
    source.param = param;
    source.data = nullptr;
    source.size = 0;
    source.position = 0;
    source.cacheValid = false;
    source.end = -1;
}

bool openSource() {
    source.position = 0;
    source.cacheValid = false;
    source.end = -1;
    switch (source.kind) {
        case SourceKind::Resource: {
            platform::RawData raw{};
            if (!platform::findRawData(reinterpret_cast<std::uintptr_t>(source.name), source.param, raw)) return false;
            source.data = static_cast<const std::uint8_t*>(raw.data);
            source.size = raw.data != nullptr ? raw.size : 0;
            source.end = source.size;
            return true;
        }
        case SourceKind::Memory:
            source.data = static_cast<const std::uint8_t*>(source.name);
            source.size = source.data != nullptr ? source.param : 0;
            source.end = source.size;
            return true;
        case SourceKind::File:
            if (source.file != nullptr) platform::closeFile(source.file);
            source.file = platform::openFile(static_cast<const char*>(source.name));
            if (source.file == nullptr) return false;
            source.end = probeFileSize();
            return true;
    }
    return false;
}

void readSource(void* destination, std::int32_t n) {
    if (n <= 0) return;
    if (source.kind == SourceKind::File) {
        if (source.file != nullptr) {
            readThroughCache(static_cast<std::uint8_t*>(destination), n);
        } else {
            source.position += n;
        }
        return;
    }
    const std::int64_t available = std::min<std::int64_t>(n, source.size - source.position);
    if (available > 0) std::memcpy(destination, source.data + source.position, static_cast<std::size_t>(available));
    source.position += n;
}

void skipSource(std::int32_t n) {
    if (n <= 0) return;
    source.position += n;
}

std::int64_t sourcePosition() { return source.position; }

std::int64_t sourceEnd() { return source.end; }

void seekSource(std::int32_t offset, bool relative) {
    const std::int64_t target = relative ? source.position + offset : offset;
    if (target < 0) return;
    if (source.kind != SourceKind::File && target > source.size) return;
    source.position = target;
}

void closeSource() {
    if (source.file != nullptr) platform::closeFile(source.file);
    source.file = nullptr;
    source.cacheValid = false;
}

}  // namespace xm
