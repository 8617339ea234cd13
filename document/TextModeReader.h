// Line reading with the Windows runtime's text mode, on every platform: a carriage return in
// front of a line feed is dropped and byte 0x1A ends the input; every other byte passes.
// A UTF-8 document (asked for, or starting with the byte-order mark) is then decoded into
// code-page-437 bytes, and the lines are cut from those.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
class File;
}

class TextModeReader {
public:
    explicit TextModeReader(platform::File* file, bool utf8 = false) : file(file), utf8(utf8) {}
    // Bytes in memory (a document packed into the program), read by the same rules.
    TextModeReader(const unsigned char* data, std::size_t size, bool utf8 = false)
        : memory(data), memoryLeft(size), utf8(utf8) {}

    // As fgets: reads at most size - 1 bytes, stopping after a line feed, and always ends
    // `line` with a zero byte. False at the end of the input with nothing read, or on a read
    // error (whatever the line held is then lost).
    bool readLine(char* line, std::size_t size);

    // The input ends after `bytes` more bytes of it, as if the file ended there.
    void limitInput(std::uint64_t bytes) { inputLeft = bytes; }

private:
    static constexpr int endOfInput = -1;
    static constexpr int readError = -2;

    int documentByte(bool& endsLine);  // the next byte of the document, after any decoding
    int takeByte();   // a byte put back, else the next translated one
    int nextByte();   // a byte 0..255, endOfInput or readError
    int rawByte();    // the file's next byte before translation
    bool refill();
    void putBack(const unsigned char* bytes, int count);
    void checkByteOrderMark();

    platform::File* file = nullptr;
    const unsigned char* memory = nullptr;
    std::size_t memoryLeft = 0;
    std::uint64_t inputLeft = UINT64_MAX;  // bytes still to be taken from the file or memory
    bool utf8;
    bool started = false;
    unsigned char buffer[4096];
    std::size_t position = 0;
    std::size_t filled = 0;
    int stop = 0;  // 0 while reading; endOfInput or readError once the input has stopped
    unsigned char held[4];  // translated bytes read ahead and put back, oldest first
    int heldCount = 0;
};
