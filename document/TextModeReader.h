// Line reading with the Windows runtime's text mode, on every platform: a carriage return in
// front of a line feed is dropped and byte 0x1A ends the input; every other byte passes.
#pragma once

#include <cstddef>

namespace platform {
class File;
}

class TextModeReader {
public:
    explicit TextModeReader(platform::File* file) : file(file) {}

    // As fgets: reads at most size - 1 bytes, stopping after a line feed, and always ends
    // `line` with a zero byte. False at the end of the input with nothing read, or on a read
    // error (whatever the line held is then lost).
    bool readLine(char* line, std::size_t size);

private:
    static constexpr int endOfInput = -1;
    static constexpr int readError = -2;

    int nextByte();  // a byte 0..255, endOfInput or readError
    int rawByte();   // the file's next byte before translation
    bool refill();

    platform::File* file;
    unsigned char buffer[4096];
    std::size_t position = 0;
    std::size_t filled = 0;
    int stop = 0;  // 0 while reading; endOfInput or readError once the input has stopped
};
