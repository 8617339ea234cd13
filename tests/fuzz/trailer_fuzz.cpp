// Fuzzes the packed program's trailer: the input is a whole program file, image and payload.
// Whatever the trailer finds must lie inside the file; a payload that unpacks must build back
// into exactly the bytes it came from; and what it carries then goes where a start sends it:
// the document through the reader, the song through the module check.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Payload.h"
#include "document/Document.h"
#include "music/Internal.h"
#include "music/ModuleCheck.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "packed trailer: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Low enough that songs naming huge samples and patterns stay quick.
    xm::setSongHeapLimit(std::size_t(64) << 20);
    if (size < payload::trailerSize) {
        // The caller never reads a trailer from a shorter file; locate must still refuse it.
        unsigned char padded[payload::trailerSize] = {};
        std::memcpy(padded, data, size);
        if (payload::locate(padded, size)) fail("a trailer found in a file shorter than one");
        return 0;
    }
    const auto location = payload::locate(data + size - payload::trailerSize, size);
    if (!location) return 0;
    if (location->documentSize > payload::maximumPart || location->songSize > payload::maximumPart)
        fail("a part above the maximum");
    if (location->imageSize + location->documentSize + location->songSize + payload::trailerSize != size)
        fail("the parts and the image do not make up the file");

    const auto contents = payload::unpack(*location, data + location->imageSize);
    if (!contents) return 0;
    if (contents->flags != location->flags || contents->document.size() != location->documentSize ||
        contents->song.size() != location->songSize)
        fail("the contents are not what the trailer says");
    const std::vector<unsigned char> rebuilt = payload::build(*contents);
    if (rebuilt.size() != size - location->imageSize ||
        std::memcmp(rebuilt.data(), data + location->imageSize, rebuilt.size()) != 0)
        fail("the payload does not build back into its own bytes");

    if (contents->flags & payload::HasDocument) {
        loadDocumentBytes(contents->document.data(), contents->document.size(),
                          ReadingRules{(contents->flags & payload::DocumentUtf8) != 0 ? DocumentEncoding::Utf8
                                                                                      : DocumentEncoding::Detect,
                                       0});
        releaseDocument();
    }
    if (contents->flags & payload::HasSong)
        xmCheckModule(contents->song.data(), static_cast<std::uint32_t>(contents->song.size()), 1, 15);
    return 0;
}
