// Resources from the table generated at build time: bitmaps are whole .bmp files.
#include "platform/Resources.h"

#include "platform/common/EmbeddedTable.h"

namespace platform {

// Looks up embedded bitmaps and raw data; a Bitmap holds just the parsed header information, and
// the caller owns it from loadBitmap until deleteBitmap.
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

// Null gives false and leaves info untouched, so the result of a failed loadBitmap can be passed
// straight in.
bool getBitmapInfo(const Bitmap* bitmap, BitmapInfo& info) {
    if (bitmap == nullptr) return false;
    info = bitmap->info;
    return true;
}

void deleteBitmap(Bitmap* bitmap) { delete bitmap; }

bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out) {
    return embedded::findRawData(name, module, out);
}

}  // namespace platform
