// Watches array allocations while a test loads and releases a document: which blocks were made,
// how often each was freed, and whether anything tried to free a built-in line.
#pragma once

#include <cstddef>

namespace lineblocks {

void startWatching();
void stopWatching();
// While watching, the array allocation after `successes` more fails with std::bad_alloc.
void failAfter(std::size_t successes);

std::size_t allocated(std::size_t size);  // blocks of exactly `size` bytes made while watching
bool allFreedExactlyOnce();               // every watched block freed once, none twice
std::size_t freesOfBuiltinLines();        // delete[] calls on the built-in document's strings
std::size_t unknownFrees();               // delete[] of pointers the watch never handed out

}  // namespace lineblocks
