// Line reading with the Windows runtime's text mode, on every platform: a carriage return in
// front of a line feed is dropped and byte 0x1A ends the input; every other byte passes.
// A UTF-8 or UTF-16 document is first decoded into code-page-437 bytes, and the lines are cut
// from those; tabs may be expanded to spaces on the way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
class File;
}

enum class DocumentEncoding {
    Detect,  // a byte-order mark (UTF-8, UTF-16 LE or BE), else UTF-8 when the whole input is
             // valid UTF-8 with at least one multi-byte sequence, else the bytes as they are
    Cp437,   // the bytes as they are, a byte-order mark included
    Utf8,    // UTF-8 (or UTF-16 with its mark); bytes that form no sequence pass as they are
};

struct ReadingRules {
    DocumentEncoding encoding = DocumentEncoding::Detect;
    int tabWidth = 0;  // 0: a tab stays one byte (one blank cell); else spaces to the next multiple
};

class TextModeReader {
public:
    explicit TextModeReader(platform::File* file, ReadingRules rules = {}) : file(file), rules(rules) {}
    // Bytes in memory (a document packed into the program), read by the same rules.
    TextModeReader(const unsigned char* data, std::size_t size, ReadingRules rules = {})
        : memory(data), memoryLeft(size), memoryStart(data), memorySize(size), rules(rules) {}

    // As fgets: reads at most size - 1 bytes, stopping after a line feed, and always ends
    // `line` with a zero byte. False at the end of the input with nothing read, or on a read
    // error (whatever the line held is then lost). The count read, zero bytes included, is
    // lastLength() afterwards.
    bool readLine(char* line, std::size_t size);
    std::size_t lastLength() const { return lastCount; }

    // The input ends after `bytes` more bytes of it, as if the file ended there.
    void limitInput(std::uint64_t bytes) { inputLeft = inputLimit = bytes; }

private:
    static constexpr int endOfInput = -1;
    static constexpr int readError = -2;
    enum class Mode { Bytes, Utf8, Utf16Le, Utf16Be };

    int documentByte(bool& endsLine);  // the next byte of the document, after any decoding
    int utf8Byte(bool& endsLine);
    int utf16Byte(bool& endsLine);
    int utf16Character();  // a code point (0xFFFD for a lone surrogate), endOfInput or readError
    int utf16Unit();
    int takeByte();  // a byte put back, else the next translated one
    int nextByte();  // a byte 0..255, endOfInput or readError
    int rawByte();   // the file's next byte before translation
    bool refill();
    void putBack(const unsigned char* bytes, int count);
    void chooseMode();
    bool wholeInputIsUtf8();
    bool rewind();

    platform::File* file = nullptr;
    const unsigned char* memory = nullptr;
    std::size_t memoryLeft = 0;
    const unsigned char* memoryStart = nullptr;
    std::size_t memorySize = 0;
    std::uint64_t inputLeft = UINT64_MAX;  // bytes still to be taken from the file or memory
    std::uint64_t inputLimit = UINT64_MAX;
    ReadingRules rules;
    Mode mode = Mode::Bytes;
    bool started = false;
    unsigned char buffer[4096];
    std::size_t position = 0;
    std::size_t filled = 0;
    int stop = 0;           // 0 while reading; endOfInput or readError once the input has stopped
    unsigned char held[4];  // translated bytes read ahead and put back, oldest first
    int heldCount = 0;
    int heldCharacter = -1;  // a UTF-16 character read ahead, or -1
    int heldUnit = -1;       // a UTF-16 unit read ahead after a lone high surrogate, or -1
    std::size_t column = 0;  // cells since the last line feed, for tab stops
    int spacesOwed = 0;      // of a tab's expansion, still to be put into the next read
    std::size_t lastCount = 0;
};
