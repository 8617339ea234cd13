// The process-wide document: the lines the reader shows, read from a file or built in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/LineStore.h"
#include "document/TextModeReader.h"

struct Document {
    // NUL-terminated code-page-437 lines, index 0 at the top, held elsewhere: the built-in
    // constants (or a caller's own). Empty while linesFromFile is set.
    std::vector<const char*> lines;
    // Set: the lines are those of `fileLines`, read from a file and owned here.
    bool linesFromFile = false;
    LineStore fileLines;
};

// Never destroyed: the render thread may still read it while another thread ends the process.
extern Document& document;

namespace platform {
class File;
}

// What the command line and a packed program change about reading documents; the caller keeps it.
struct DocumentSettings {
    ReadingRules rules;  // --utf8 or --cp437 (else the encoding is detected), and --tabs
    // A document packed into the program: the bytes of its file, shown in place of the built-in
    // one and read by the same rules; null when the program carries none.
    const unsigned char* packed = nullptr;
    std::size_t packedSize = 0;
    bool packedUtf8 = false;  // packed with --utf8
};

// Reading a file stops at whichever comes first, and the lines read so far form the document, as
// after a read error. No real art file comes near either bound; both keep memory modest (the
// text read and 4 bytes a line) whatever is named, a 2 GiB file or one that never ends.
constexpr std::size_t maxDocumentLines = 1048576;
constexpr std::uint64_t maxDocumentInputBytes = std::uint64_t(64) << 20;  // 64 MiB

// Fills the document from `path`, else "readme.nfo" in the working directory, else the packed
// document, else the built-in text, all read by `settings`' rules (a plain start's by default).
// Only regular files open, without waiting (a device, FIFO or socket falls through like a
// directory). Files that cannot be opened are no error; only std::bad_alloc escapes.
void loadDocument(const char* path, const DocumentSettings& settings = {});
// One source read into the document by the same rules, with no fall-back: an open file, or
// the bytes of a file held in memory.
void loadDocumentFile(platform::File* file, ReadingRules rules);
void loadDocumentBytes(const unsigned char* data, std::size_t size, ReadingRules rules);
// Reads `path` alone, by `rules` (those loadDocument had), in place of the current document, whose
// lines are then released as at shutdown. False, with the document left as it is, when the file
// does not open. Only std::bad_alloc escapes, and then the document is left as it is too.
bool replaceDocument(const char* path, ReadingRules rules = {});
// Frees the lines read from a file (never the built-in lines) and empties the list.
void releaseDocument();

inline std::size_t documentLineCount() {
    return document.linesFromFile ? document.fileLines.size() : document.lines.size();
}
inline const char* documentLine(std::size_t index) {
    return document.linesFromFile ? document.fileLines.line(index) : document.lines[index];
}
