// The resource table a program links in, and the bitmaps in it, for both backends.
#pragma once

#include "platform/Resources.h"

namespace platform::embedded {

// The entry of that type and number; null when the program's table has none.
const EmbeddedResource* find(int type, int id);

// Raw data of the program's own table: only with `module` 0 and only by number, as the table
// holds them. False when not found.
bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out);

// The pixels of a .bmp file, accepted only as a bitmap section would hold them: uncompressed,
// bottom-up, 24 bits, every row present. `info.pixels` points into the file.
bool parseBitmapFile(const EmbeddedResource& resource, BitmapInfo& info);

}  // namespace platform::embedded
