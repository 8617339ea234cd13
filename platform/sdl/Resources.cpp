// Resources from the table generated at build time: bitmaps are whole .bmp files.
#include "platform/Resources.h"

#include "platform/common/EmbeddedTable.h"

namespace platform {

class Bitmap {
public:
    BitmapInfo info;
};

Bitmap* loadBitmap(int resourceId) {
    const EmbeddedResource* resource = embedded::find(ResourceBitmap, resourceId);
    if (resource == nullptr) return nullptr;
    Bitmap* bitmap = new Bitmap;
    if (!embedded::parseBitmapFile(*resource, bitmap->info)) {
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
    const EmbeddedResource* resource = embedded::find(ResourceRawData, static_cast<int>(name));
    if (resource == nullptr) return false;
    out.data = resource->data;
    out.size = static_cast<std::uint32_t>(resource->size);
    return true;
}

}  // namespace platform
