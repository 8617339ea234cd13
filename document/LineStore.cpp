// Appending to and trimming the document's line blocks.
#include "document/LineStore.h"

#include <cstring>

void LineStore::append(const char* text, std::size_t length) {
    if (blocks.empty() || used + length + 1 > blocks.back().size) {
        Block fresh{std::unique_ptr<char[]>(new char[blockSize]), blockSize};
        blocks.push_back(std::move(fresh));  // a failure here leaves the list as it was
        used = 0;
    }
    char* at = blocks.back().bytes.get() + used;
    std::memcpy(at, text, length);
    at[length] = 0;
    // Only then counted: a failure to grow the list leaves the bytes unused, nothing half-added.
    starts.push_back(static_cast<std::uint32_t>(((blocks.size() - 1) << blockBits) | used));
    used += length + 1;
}

void LineStore::shrinkToFit() {
    starts.shrink_to_fit();
    blocks.shrink_to_fit();
    if (blocks.empty() || used == blocks.back().size) return;
    // A short document needs far less than a whole block.
    std::unique_ptr<char[]> fitted(new char[used == 0 ? 1 : used]);
    std::memcpy(fitted.get(), blocks.back().bytes.get(), used);
    blocks.back().bytes = std::move(fitted);
    blocks.back().size = used == 0 ? 1 : used;
}

void LineStore::clear() {
    // The lists' storage goes too: after running out of memory, the box that reports it needs
    // what a million starts held.
    std::vector<std::uint32_t>().swap(starts);
    std::vector<Block>().swap(blocks);
    used = 0;
}

std::size_t LineStore::heapBytes() const {
    std::size_t bytes = starts.capacity() * sizeof(std::uint32_t) + blocks.capacity() * sizeof(Block);
    for (const Block& block : blocks) bytes += block.size;
    return bytes;
}
