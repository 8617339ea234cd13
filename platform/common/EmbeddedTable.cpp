// Looking things up in the generated resource table; a program without one gets the empty
// table of NoResourceTable.cpp.
#include "platform/common/EmbeddedTable.h"

#include "formats/BmpFile.h"

namespace platform::embedded {

// Lookups scan the linked table from the front, so the first entry with a matching type and number
// wins; results point into the entry's own bytes and nothing is copied.
const EmbeddedResource* find(int type, int id) {
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = zarvikEmbeddedResources[i];
        if (resource.type == type && resource.id == id) return &resource;
    }
    return nullptr;
}

bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out) {
    // Numbers 1 to 0xFFFF pass, so the cast to int below cannot lose bits; 0x10000 and up would be
    // a name's address, which this table cannot look up.
    if (module != 0 || name == 0 || name >= 0x10000) return false;
    const EmbeddedResource* resource = find(ResourceRawData, static_cast<int>(name));
    if (resource == nullptr) return false;
    out.data = resource->data;
    out.size = static_cast<std::uint32_t>(resource->size);
    return true;
}

bool parseBitmapFile(const EmbeddedResource& resource, BitmapInfo& info) {
    const auto layout = resgen::bmp24Layout(resource.data, resource.size);
    // A refused file leaves `info` untouched.
    if (!layout) return false;
    info.pixels = resource.data + layout->pixelOffset;
    info.width = layout->width;
    info.height = layout->height;
    info.bitsPerPixel = 24;
    return true;
}

}  // namespace platform::embedded
