// Looking things up in the generated resource table; a program without one gets the empty
// table of NoResourceTable.cpp.
#include "platform/common/EmbeddedTable.h"

namespace platform::embedded {

namespace {

std::uint32_t readLE(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

}  // namespace

const EmbeddedResource* find(int type, int id) {
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = zarvikEmbeddedResources[i];
        if (resource.type == type && resource.id == id) return &resource;
    }
    return nullptr;
}

bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out) {
    if (module != 0 || name == 0 || name >= 0x10000) return false;
    const EmbeddedResource* resource = find(ResourceRawData, static_cast<int>(name));
    if (resource == nullptr) return false;
    out.data = resource->data;
    out.size = static_cast<std::uint32_t>(resource->size);
    return true;
}

bool parseBitmapFile(const EmbeddedResource& resource, BitmapInfo& info) {
    const unsigned char* file = resource.data;
    if (file == nullptr || resource.size < 54 || file[0] != 'B' || file[1] != 'M') return false;
    const std::uint32_t pixelOffset = readLE(file + 10, 4);
    const auto width = static_cast<std::int32_t>(readLE(file + 18, 4));
    const auto height = static_cast<std::int32_t>(readLE(file + 22, 4));
    const std::uint32_t bits = readLE(file + 28, 2);
    const std::uint32_t compression = readLE(file + 30, 4);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || bits != 24 || compression != 0)
        return false;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3);
    if (pixelOffset > resource.size || stride * static_cast<std::size_t>(height) > resource.size - pixelOffset)
        return false;
    info.pixels = file + pixelOffset;
    info.width = width;
    info.height = height;
    info.bitsPerPixel = 24;
    return true;
}

}  // namespace platform::embedded
