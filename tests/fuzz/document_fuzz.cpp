// Fuzzes the document reader: the same bytes from a file and from memory, as code page 437, as
// UTF-8 and detected (UTF-8 or UTF-16 found by themselves), with or without tab stops. Both
// sources must give the same lines; every line fits its block; a code-page-437 read matches the
// text-mode rules worked out here independently; and text with no byte above 0x7F reads the
// same in every decoding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/Document.h"
#include "platform/File.h"
#include "tests/fuzz/ScratchFile.h"

namespace {

constexpr std::size_t lineBytes = 81;  // a read of the reader, before its zero byte

void fail(const char* what) {
    std::fprintf(stderr, "document reader: %s\n", what);
    std::abort();
}

// The document's lines, copied, and the document emptied.
std::vector<std::string> takeLines() {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < documentLineCount(); ++i) {
        const char* line = documentLine(i);
        const std::size_t length = strnlen(line, lineBytes + 1);
        if (length > lineBytes) fail("a line longer than a read");
        lines.emplace_back(line, length);
    }
    releaseDocument();
    if (documentLineCount() != 0) fail("lines left after the release");
    return lines;
}

std::vector<std::string> fromMemory(const std::uint8_t* data, std::size_t size, ReadingRules rules) {
    loadDocumentBytes(data, size, rules);
    return takeLines();
}

std::vector<std::string> fromFile(const std::string& path, ReadingRules rules) {
    platform::File* file = platform::openFile(path.c_str());
    if (file == nullptr) fail("the scratch file does not open");
    loadDocumentFile(file, rules);
    platform::closeFile(file);
    return takeLines();
}

// Text mode as the C runtime has it: CR LF becomes LF, 0x1A ends the input. Then fgets-sized
// reads of at most 81 bytes, each ending after a line feed, each cut at its first zero byte.
std::vector<std::string> textModeLines(const std::uint8_t* data, std::size_t size) {
    std::string translated;
    for (std::size_t i = 0; i < size && data[i] != 0x1A; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        translated += static_cast<char>(data[i]);
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < translated.size();) {
        std::size_t end = at;
        while (end < translated.size() && end - at < lineBytes && (end == at || translated[end - 1] != '\n')) ++end;
        const std::string read = translated.substr(at, end - at);
        lines.emplace_back(read.c_str());
        at = end;
    }
    return lines;
}

bool startsWithByteOrderMark(const std::uint8_t* data, std::size_t size) {
    // The mark is looked for after text-mode translation, which leaves these three bytes alone.
    return size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = fuzzing::scratchFile(data, size);
    // The first byte, when there is one, also picks tab stops for the detected read (0: none).
    const int tabs = size > 0 ? data[0] % 33 : 0;
    const ReadingRules cp437Rules{DocumentEncoding::Cp437, 0}, utf8Rules{DocumentEncoding::Utf8, 0},
        detectRules{DocumentEncoding::Detect, 0}, tabRules{DocumentEncoding::Detect, tabs};
    const std::vector<std::string> cp437 = fromMemory(data, size, cp437Rules);
    const std::vector<std::string> utf8 = fromMemory(data, size, utf8Rules);
    const std::vector<std::string> detected = fromMemory(data, size, detectRules);
    if (fromFile(path, cp437Rules) != cp437)
        fail("a file and the same bytes in memory read differently (code page 437)");
    if (fromFile(path, utf8Rules) != utf8) fail("a file and the same bytes in memory read differently (UTF-8)");
    if (fromFile(path, detectRules) != detected)
        fail("a file and the same bytes in memory read differently (detected)");
    if (fromFile(path, tabRules) != fromMemory(data, size, tabRules))
        fail("a file and the same bytes in memory read differently (tab stops)");

    if (!startsWithByteOrderMark(data, size) && cp437 != textModeLines(data, size))
        fail("the code-page-437 lines break the text-mode rules");
    bool ascii = true;
    for (std::size_t i = 0; i < size; ++i) ascii = ascii && data[i] < 0x80;
    if (ascii && (utf8 != cp437 || detected != cp437)) fail("ASCII text reads differently as UTF-8 or detected");
    return 0;
}
