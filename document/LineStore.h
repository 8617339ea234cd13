// Lines of a file kept at the size of their text: their bytes one after another in a few large
// blocks, each line with its zero byte, and one 32-bit start per line. No allocation per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LineStore {
public:
    static constexpr std::size_t blockBits = 16;  // 64 KiB blocks; a line never spans two
    static constexpr std::size_t blockSize = std::size_t(1) << blockBits;

    // Copies `length` bytes and a zero byte; `length` is below blockSize. Only std::bad_alloc
    // escapes, and then the store holds the lines added before.
    void append(const char* text, std::size_t length);
    // Gives back what growing left unused; the lines stay where they are, but for the last
    // block's, which move with it.
    void shrinkToFit();
    void clear();

    std::size_t size() const { return starts.size(); }
    const char* line(std::size_t index) const {
        const std::uint32_t start = starts[index];
        return blocks[start >> blockBits].bytes.get() + (start & (blockSize - 1));
    }
    // Heap bytes held: the blocks as allocated and the two lists' storage.
    std::size_t heapBytes() const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;  // bytes allocated
    };
    std::vector<Block> blocks;
    std::vector<std::uint32_t> starts;  // block index << blockBits | offset in the block
    std::size_t used = 0;               // bytes used in the last block
};
