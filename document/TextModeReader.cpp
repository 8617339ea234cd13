// Text-mode translation over the platform's raw file reads.
#include "document/TextModeReader.h"

#include "platform/File.h"

bool TextModeReader::refill() {
    const auto got = platform::readFile(file, buffer, sizeof buffer);
    if (got <= 0) {
        stop = got == 0 ? endOfInput : readError;
        return false;
    }
    position = 0;
    filled = static_cast<std::size_t>(got);
    return true;
}

int TextModeReader::rawByte() {
    if (position == filled && (stop != 0 || !refill())) return stop;
    return buffer[position++];
}

int TextModeReader::nextByte() {
    const int byte = rawByte();
    if (byte == 0x1A) {
        // Nothing after an end-of-file mark is read, even what is already buffered.
        stop = endOfInput;
        position = filled;
        return stop;
    }
    if (byte == '\r') {
        // The pair may straddle two reads; the look-ahead refills when the CR ends the buffer.
        const int following = rawByte();
        if (following == '\n') return '\n';
        if (following >= 0) --position;  // a lone CR stays; its follower is read next time
    }
    return byte;
}

bool TextModeReader::readLine(char* line, std::size_t size) {
    std::size_t count = 0;
    while (count + 1 < size) {
        const int byte = nextByte();
        if (byte == readError) {
            line[0] = '\0';
            return false;
        }
        if (byte == endOfInput) break;
        line[count++] = static_cast<char>(byte);
        if (byte == '\n') break;
    }
    line[count] = '\0';
    return count > 0;
}
