// Loading the document from the first source that opens, and releasing its line blocks.
#include "document/Document.h"

#include <cstring>
#include <memory>

#include "document/BuiltinDocument.h"
#include "document/TextModeReader.h"
#include "platform/File.h"

Document document;

namespace {

// Each read takes at most 81 bytes; a line of 80 columns and its line feed fit in one.
constexpr std::size_t lineBlockSize = 82;

struct FileCloser {
    void operator()(platform::File* file) const { platform::closeFile(file); }
};
using OpenFile = std::unique_ptr<platform::File, FileCloser>;

OpenFile openDocumentFile(const char* path) {
    // The empty path, a directory and an unreadable file all come back null and fall through.
    OpenFile file(path != nullptr ? platform::openFile(path) : nullptr);
    if (!file) file.reset(platform::openFile("readme.nfo"));
    return file;
}

// Fills `into`, empty with its flag clear, from an open file.
void readLines(platform::File* file, Document& into) {
    // Raised before the first block is stored, so that a std::bad_alloc part-way leaves a
    // document whose blocks releaseDocument still frees.
    into.linesFromFile = true;
    TextModeReader reader(file);
    char buffer[lineBlockSize];
    while (reader.readLine(buffer, sizeof buffer)) {
        // A zero byte inside the read ends the line's text; the rest of that read is dropped.
        std::unique_ptr<char[]> block(new char[lineBlockSize]);
        std::strcpy(block.get(), buffer);
        into.lines.push_back(block.get());
        block.release();
    }
}

void releaseLines(Document& from) {
    if (from.linesFromFile) {
        // The blocks were allocated as char[] and are only read through const pointers.
        for (const char* line : from.lines) delete[] const_cast<char*>(line);
    }
    from.lines.clear();
}

}  // namespace

void loadDocument(const char* path) {
    const OpenFile file = openDocumentFile(path);
    if (!file) {
        // Cleared here too: after an earlier file and its release, the constants must never be freed.
        document.linesFromFile = false;
        document.lines.insert(document.lines.end(), builtinDocumentLines,
                              builtinDocumentLines + builtinDocumentLineCount);
        return;
    }
    readLines(file.get(), document);
}

bool replaceDocument(const char* path) {
    const OpenFile file(path != nullptr ? platform::openFile(path) : nullptr);
    if (!file) return false;
    Document fresh;
    try {
        readLines(file.get(), fresh);
    } catch (...) {
        releaseLines(fresh);
        throw;
    }
    releaseDocument();
    document.lines.swap(fresh.lines);
    document.linesFromFile = true;
    return true;
}

void releaseDocument() { releaseLines(document); }
