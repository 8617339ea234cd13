// Text-mode translation over the platform's raw file reads, then UTF-8 decoding where asked.
#include "document/TextModeReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

void TextModeReader::chooseMode() {
    if (rules.encoding == DocumentEncoding::Cp437) return;
    if (position == filled && stop == 0) refill();
    const unsigned char* first = buffer + position;
    const std::size_t available = filled - position;
    // No code-page-437 text begins with these glyphs (∩╗┐, a blank and ■): the mark is dropped.
    if (available >= 3 && std::memcmp(first, utf8ByteOrderMark, 3) == 0) {
        position += 3;
        mode = Mode::Utf8;
    } else if (available >= 2 && first[0] == 0xFF && first[1] == 0xFE) {
        position += 2;
        mode = Mode::Utf16Le;
    } else if (available >= 2 && first[0] == 0xFE && first[1] == 0xFF) {
        position += 2;
        mode = Mode::Utf16Be;
    } else if (rules.encoding == DocumentEncoding::Utf8) {
        mode = Mode::Utf8;
    } else {
        // Art in code page 437 is practically never valid UTF-8: its block and line bytes stand
        // alone, where UTF-8 wants a lead followed by continuation bytes.
        const bool utf8 = wholeInputIsUtf8();
        if (!rewind()) {
            stop = readError;
            position = filled;
            return;
        }
        if (utf8) mode = Mode::Utf8;
    }
}

bool TextModeReader::wholeInputIsUtf8() {
    Utf8Check check;
    for (;;) {
        const int byte = rawByte();
        if (byte == readError) return false;
        if (byte == endOfInput || byte == 0x1A) break;  // nothing after 0x1A is read as text
        check.feed(static_cast<unsigned char>(byte));
        if (check.failed()) return false;
    }
    return check.valid() && check.multiByte();
}

bool TextModeReader::rewind() {
    if (file != nullptr) {
        if (!platform::seekFile(file, 0)) return false;
    } else {
        memory = memoryStart;
        memoryLeft = memorySize;
    }
    inputLeft = inputLimit;
    position = filled = 0;
    stop = 0;
    return true;
}

int TextModeReader::documentByte(bool& endsLine) {
    switch (mode) {
        case Mode::Utf8: return utf8Byte(endsLine);
        case Mode::Utf16Le:
        case Mode::Utf16Be: return utf16Byte(endsLine);
        case Mode::Bytes: break;
    }
    const int byte = takeByte();
    endsLine = byte == '\n';
    return byte;
}

int TextModeReader::utf8Byte(bool& endsLine) {
    const int lead = takeByte();
    endsLine = lead == '\n';
    if (lead < 0x80) return lead;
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
    if (length > 0 && decodeUtf8(sequence, count, codePoint) == count) return cp437ForCharacter(codePoint);
    // Not a sequence: the lead passes as a byte and what followed it is read again.
    putBack(sequence + 1, count - 1);
    return lead;
}

int TextModeReader::utf16Unit() {
    const int first = rawByte();
    if (first < 0) return first;
    const int second = rawByte();
    if (second < 0) return second;  // an odd last byte is dropped
    return mode == Mode::Utf16Le ? first | second << 8 : first << 8 | second;
}

int TextModeReader::utf16Character() {
    constexpr int replacement = 0xFFFD;  // not in code page 437: shown as '?'
    if (heldCharacter >= 0) return std::exchange(heldCharacter, -1);
    const int unit = heldUnit >= 0 ? std::exchange(heldUnit, -1) : utf16Unit();
    if (unit < 0) return unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int next = utf16Unit();
        if (next >= 0xDC00 && next <= 0xDFFF) return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        if (next >= 0) heldUnit = next;  // a lone high surrogate; what follows is read again
        return replacement;
    }
    return unit >= 0xDC00 && unit <= 0xDFFF ? replacement : unit;
}

int TextModeReader::utf16Byte(bool& endsLine) {
    // Text mode on characters rather than bytes: U+001A ends the input, CR LF becomes LF.
    int character = utf16Character();
    endsLine = false;
    if (character < 0) return character;
    if (character == 0x1A) {
        stop = endOfInput;
        position = filled;
        heldUnit = -1;
        return stop;
    }
    if (character == '\r') {
        const int following = utf16Character();
        if (following == '\n')
            character = '\n';
        else if (following >= 0)
            heldCharacter = following;
    }
    endsLine = character == '\n';
    return cp437ForCharacter(static_cast<char32_t>(character));
}

bool TextModeReader::readLine(char* line, std::size_t size) {
    if (!started) {
        started = true;
        chooseMode();
    }
    std::size_t count = 0;
    while (count + 1 < size) {
        if (spacesOwed > 0) {
            --spacesOwed;
            line[count++] = ' ';
            ++column;
            continue;
        }
        bool endsLine;
        const int byte = documentByte(endsLine);
        if (byte == readError) {
            line[0] = '\0';
            lastCount = 0;
            return false;
        }
        if (byte == endOfInput) break;
        if (byte == '\t' && rules.tabWidth > 0) {
            spacesOwed = rules.tabWidth - static_cast<int>(column % static_cast<std::size_t>(rules.tabWidth));
            continue;
        }
        line[count++] = static_cast<char>(byte);
        ++column;
        if (endsLine) {
            column = 0;
            break;
        }
    }
    line[count] = '\0';
    lastCount = count;
    return count > 0;
}
