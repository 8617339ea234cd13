// Loading the document from the first source that opens, and releasing its line blocks.
#include "document/Document.h"

#include <cstring>
#include <memory>

#include "document/BuiltinDocument.h"
#include "document/TextModeReader.h"
#include "platform/File.h"

Document& document = *new Document;

namespace {

// Each read takes at most 81 bytes; a line of 80 columns and its line feed fit in one.
constexpr std::size_t lineBlockSize = 82;
static_assert(lineBlockSize < LineStore::blockSize);

struct FileCloser {
    void operator()(platform::File* file) const { platform::closeFile(file); }
};
using OpenFile = std::unique_ptr<platform::File, FileCloser>;

// Appends every line the reader gives to `into`'s file lines, with no allocation per line.
void readLines(TextModeReader& reader, Document& into = document) {
    // Raised before the first line is stored, so that a std::bad_alloc part-way leaves a
    // document whose lines releaseDocument still frees.
    into.linesFromFile = true;
    reader.limitInput(maxDocumentInputBytes);
    char buffer[lineBlockSize];
    std::size_t room = maxDocumentLines;
    // A zero byte inside the read ends the line's text; the rest of that read is dropped.
    while (room-- > 0 && reader.readLine(buffer, sizeof buffer)) into.fileLines.append(buffer, std::strlen(buffer));
    into.fileLines.shrinkToFit();
}

void releaseLines(Document& from) {
    from.fileLines.clear();
    // The list's own storage goes too: after running out of memory, the box that reports it
    // needs what the list held.
    std::vector<const char*>().swap(from.lines);
}

OpenFile openDocumentFile(const char* path) {
    // The empty path, a directory and an unreadable file all come back null and fall through.
    OpenFile file(path != nullptr ? platform::openFile(path) : nullptr);
    if (!file) file.reset(platform::openFile("readme.nfo"));
    return file;
}

}  // namespace

void loadDocument(const char* path, const DocumentSettings& settings) {
    const OpenFile file = openDocumentFile(path);
    if (!file && settings.packed != nullptr) {
        ReadingRules rules = settings.rules;
        if (settings.packedUtf8 && rules.encoding == DocumentEncoding::Detect) rules.encoding = DocumentEncoding::Utf8;
        loadDocumentBytes(settings.packed, settings.packedSize, rules);
        return;
    }
    if (!file) {
        // Cleared here too: after an earlier file and its release, the constants must never be freed.
        document.linesFromFile = false;
        document.lines.insert(document.lines.end(), builtinDocumentLines,
                              builtinDocumentLines + builtinDocumentLineCount);
        return;
    }

    TextModeReader reader(file.get(), settings.rules);
    readLines(reader);
}

void loadDocumentFile(platform::File* file, ReadingRules rules) {
    TextModeReader reader(file, rules);
    readLines(reader);
}

void loadDocumentBytes(const unsigned char* data, std::size_t size, ReadingRules rules) {
    TextModeReader reader(data, size, rules);
    readLines(reader);
}

bool replaceDocument(const char* path, ReadingRules rules) {
    const OpenFile file(path != nullptr ? platform::openFile(path) : nullptr);
    if (!file) return false;
    Document fresh;
    try {
        TextModeReader reader(file.get(), rules);
        readLines(reader, fresh);
    } catch (...) {
        releaseLines(fresh);
        throw;
    }
    releaseDocument();
    document.fileLines = std::move(fresh.fileLines);
    document.linesFromFile = true;
    return true;
}

void releaseDocument() { releaseLines(document); }
