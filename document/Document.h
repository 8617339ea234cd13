// The process-wide document: the lines the reader shows, read from a file or built in.
#pragma once

#include <cstddef>
#include <vector>

struct Document {
    // NUL-terminated code-page-437 lines, index 0 at the top.
    std::vector<const char*> lines;
    // Set: every line is an 82-byte block owned here. Clear: the lines are the built-in constants.
    bool linesFromFile = false;
};

extern Document document;

namespace platform {
class File;
}

// What the command line changes about reading documents.
struct DocumentSettings {
    bool utf8 = false;  // decode UTF-8 into code-page-437 bytes (a byte-order mark does so anyway)
    // A document packed into the program: the bytes of its file, shown in place of the built-in
    // one and read by the same rules; null when the program carries none.
    const unsigned char* packed = nullptr;
    std::size_t packedSize = 0;
    bool packedUtf8 = false;
};
extern DocumentSettings documentSettings;

// Fills the document from `path`, else "readme.nfo" in the working directory, else the packed
// document, else the built-in text. Files that cannot be opened are no error; only std::bad_alloc escapes.
void loadDocument(const char* path);
// One source read into the document by the same rules, with no fall-back: an open file, or
// the bytes of a file held in memory.
void loadDocumentFile(platform::File* file, bool utf8);
void loadDocumentBytes(const unsigned char* data, std::size_t size, bool utf8);
// Frees the line blocks read from a file (never the built-in lines) and empties the list.
void releaseDocument();

inline std::size_t documentLineCount() { return document.lines.size(); }
inline const char* documentLine(std::size_t index) { return document.lines[index]; }
