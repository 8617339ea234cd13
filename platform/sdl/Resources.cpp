// Resources from the table generated at build time: bitmaps are whole .bmp files.
#include "platform/Resources.h"

#include <cstring>

// A program without resources links no table; the weak references then stay null.
extern "C" {
extern const platform::EmbeddedResource zarvikEmbeddedResources[] __attribute__((weak));
extern const std::size_t zarvikEmbeddedResourceCount __attribute__((weak));
}

namespace platform {

class Bitmap {
public:
    BitmapInfo info;
};

namespace {

const EmbeddedResource* findResource(int type, int id) {
    if (&zarvikEmbeddedResourceCount == nullptr || zarvikEmbeddedResources == nullptr) return nullptr;
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = zarvikEmbeddedResources[i];
        if (resource.type == type && resource.id == id) return &resource;
    }
    return nullptr;
}

std::uint32_t readLE(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Accepts what a device-independent bitmap section would hold: uncompressed, bottom-up,
// 24 bits, every row present.
bool parseBitmap(const EmbeddedResource& resource, BitmapInfo& info) {
    const unsigned char* file = resource.data;
    if (resource.size < 54 || file[0] != 'B' || file[1] != 'M') return false;
    const std::uint32_t pixelOffset = readLE(file + 10, 4);
    const std::int32_t width = static_cast<std::int32_t>(readLE(file + 18, 4));
    const std::int32_t height = static_cast<std::int32_t>(readLE(file + 22, 4));
    const std::uint32_t bits = readLE(file + 28, 2);
    const std::uint32_t compression = readLE(file + 30, 4);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || bits != 24 || compression != 0)
        return false;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    if (pixelOffset > resource.size || stride * height > resource.size - pixelOffset) return false;
    info.pixels = file + pixelOffset;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = 24;
    return true;
}

}  // namespace

Bitmap* loadBitmap(int resourceId) {
    const EmbeddedResource* resource = findResource(ResourceBitmap, resourceId);
    if (resource == nullptr) return nullptr;
    Bitmap* bitmap = new Bitmap;
    if (!parseBitmap(*resource, bitmap->info)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

bool getBitmapInfo(const Bitmap* bitmap, BitmapInfo& info) {
    if (bitmap == nullptr) return false;
    info = bitmap->info;
    return true;
}

void deleteBitmap(Bitmap* bitmap) { delete bitmap; }

bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out) {
    // Only this program's own resources, and only by number.
    if (module != 0 || name == 0 || name >= 0x10000) return false;
    const EmbeddedResource* resource = findResource(ResourceRawData, static_cast<int>(name));
    if (resource == nullptr) return false;
    out.data = resource->data;
    out.size = static_cast<std::uint32_t>(resource->size);
    return true;
}

}  // namespace platform
