// Bitmaps and raw data compiled into the program, looked up by number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class Bitmap;

// What a loaded bitmap describes: 24-bit bottom-up rows of blue, green, red bytes, each row
// padded to a multiple of 4 bytes.
struct BitmapInfo {
    const void* pixels;
    int width;
    int height;
    int bitsPerPixel;
};

Bitmap* loadBitmap(int resourceId);  // null when there is no such bitmap
bool getBitmapInfo(const Bitmap* bitmap, BitmapInfo& info);
void deleteBitmap(Bitmap* bitmap);

struct RawData {
    const void* data;
    std::uint32_t size;
};

// `name` is an integer identifier (below 0x10000) or a NUL-terminated resource name; `module`
// 0 means the program itself. False when not found.
bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out);

// The table a program links in (generated at build time on platforms without native resources).
struct EmbeddedResource {
    int type;  // ResourceType
    int id;
    const unsigned char* data;  // bitmaps: the whole .bmp file
    std::size_t size;
};
// ResourceIcon: the program's icon as an .ico file (number 1), for windows that show one.
enum ResourceType { ResourceBitmap = 2, ResourceRawData = 10, ResourceIcon = 14 };

}  // namespace platform

// Defined by the generated resource table where a program has one; a program that links none
// gets an empty table from the platform library.
extern "C" {
extern const platform::EmbeddedResource zarvikEmbeddedResources[];
extern const std::size_t zarvikEmbeddedResourceCount;
}
