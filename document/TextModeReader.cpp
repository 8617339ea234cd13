// Text-mode translation over the platform's raw file reads, then UTF-8 decoding where asked.
#include "document/TextModeReader.h"

#include <algorithm>
#include <cstring>

#include "document/Utf8.h"
#include "platform/File.h"

bool TextModeReader::refill() {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(inputLeft, sizeof buffer));
    std::int64_t got;
    if (wanted == 0) {
        got = 0;
    } else if (file != nullptr) {
        got = platform::readFile(file, buffer, wanted);
    } else {
        got = static_cast<std::int64_t>(std::min(memoryLeft, wanted));
        if (got > 0) std::memcpy(buffer, memory, static_cast<std::size_t>(got));
        memory += got;
        memoryLeft -= static_cast<std::size_t>(got);
    }
    if (got <= 0) {
        stop = got == 0 ? endOfInput : readError;
        return false;
    }
    position = 0;
    filled = static_cast<std::size_t>(got);
    inputLeft -= filled;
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

void TextModeReader::putBack(const unsigned char* bytes, int count) {
    // At most three bytes are ever held: what a sequence read ahead of its failing byte.
    std::memmove(held + count, held, heldCount);
    std::memcpy(held, bytes, count);
    heldCount += count;
}

int TextModeReader::takeByte() {
    if (heldCount == 0) return nextByte();
    const int byte = held[0];
    std::memmove(held, held + 1, --heldCount);
    return byte;
}

void TextModeReader::checkByteOrderMark() {
    unsigned char first[3];
    int count = 0;
    while (count < 3) {
        const int byte = takeByte();
        if (byte < 0) break;
        first[count++] = static_cast<unsigned char>(byte);
        if (first[count - 1] != utf8ByteOrderMark[count - 1]) break;
    }
    // No code-page-437 text begins with those three glyphs: such a file is UTF-8, mark dropped.
    if (count == 3 && std::memcmp(first, utf8ByteOrderMark, 3) == 0) {
        utf8 = true;
        return;
    }
    putBack(first, count);
}

int TextModeReader::documentByte(bool& endsLine) {
    const int lead = takeByte();
    endsLine = lead == '\n';
    if (!utf8 || lead < 0x80) return lead;
    const int length = utf8SequenceLength(static_cast<unsigned char>(lead));
    unsigned char sequence[4] = {static_cast<unsigned char>(lead)};
    int count = 1;
    while (count < length) {
        const int byte = takeByte();
        if (byte < 0) break;
        sequence[count++] = static_cast<unsigned char>(byte);
        if ((byte & 0xC0) != 0x80) break;
    }
    char32_t codePoint;
    if (length > 0 && decodeUtf8(sequence, count, codePoint) == count)
        return cp437ForCharacter(codePoint);  // a ◙ becomes byte 10 but ends no line
    // Not a sequence: the lead passes as a byte and what followed it is read again.
    putBack(sequence + 1, count - 1);
    return lead;
}

bool TextModeReader::readLine(char* line, std::size_t size) {
    if (!started) {
        started = true;
        checkByteOrderMark();
    }
    std::size_t count = 0;
    while (count + 1 < size) {
        bool endsLine;
        const int byte = documentByte(endsLine);
        if (byte == readError) {
            line[0] = '\0';
            return false;
        }
        if (byte == endOfInput) break;
        line[count++] = static_cast<char>(byte);
        if (endsLine) break;
    }
    line[count] = '\0';
    return count > 0;
}
