// Looking things up in the generated resource table; a program without one gets the empty
// table of NoResourceTable.cpp.
#include "platform/common/EmbeddedTable.h"

#include "resources/generator/BmpFile.h"

namespace platform::embedded {

const EmbeddedResource* find(int type, int id) {
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const EmbeddedResource& resource = zarvikEmbeddedResources[i];
        if (resource.type == type && resource.id == id) return &resource;
    }
    return nullptr;
}

bool parseBitmapFile(const EmbeddedResource& resource, BitmapInfo& info) {
    const auto layout = resgen::bmp24Layout(resource.data, resource.size);
    if (!layout) return false;
    info.pixels = resource.data + layout->pixelOffset;
    info.width = layout->width;
    info.height = layout->height;
    info.bitsPerPixel = 24;
    return true;
}

}  // namespace platform::embedded
