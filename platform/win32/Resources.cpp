// Bitmaps and raw data from the executable's own resource section (compiled in by windres). A
// program that links a resource table instead (the test programs make theirs at run time) is
// served from the table when the resource section has no such entry.
#include "platform/Resources.h"

#include "platform/common/EmbeddedTable.h"
#include "platform/win32/Win32.h"

#include <cstring>

namespace platform {

class Bitmap {
public:
    HBITMAP handle;
};

namespace {

constexpr WORD rawDataType = 10;  // RT_RCDATA

// A .bmp file from the table as the DIB section LoadImageA would have made of it. Only what
// the resource section would hold is accepted: uncompressed, bottom-up, 24 bits, every row there.
HBITMAP dibSectionFromFile(const EmbeddedResource& resource) {
    BitmapInfo file{};
    if (!embedded::parseBitmapFile(resource, file)) return nullptr;
    const std::size_t stride = (static_cast<std::size_t>(file.width) * 3 + 3) & ~std::size_t(3);
    const std::size_t bytes = stride * static_cast<std::size_t>(file.height);

    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = file.width;
    format.bmiHeader.biHeight = file.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 24;
    format.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    const HBITMAP section = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (section == nullptr) return nullptr;
    std::memcpy(pixels, file.pixels, bytes);
    return section;
}

int depthOf(HBITMAP bitmap) {
    BITMAP description{};
    return GetObjectA(bitmap, sizeof description, &description) != 0 ? description.bmBitsPixel : 0;
}

}  // namespace

Bitmap* loadBitmap(int resourceId) {
    // A DIB section keeps the resource's own rows and depth; a device bitmap would be converted
    // to the screen's format.
    auto handle = static_cast<HBITMAP>(
        LoadImageA(programInstance(), MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (handle == nullptr) {
        const EmbeddedResource* resource = embedded::find(ResourceBitmap, resourceId);
        if (resource != nullptr) handle = dibSectionFromFile(*resource);
    }
    if (handle == nullptr) return nullptr;
    // The same rule on every platform: the program's pictures are 24-bit.
    if (depthOf(handle) != 24) {
        DeleteObject(handle);
        return nullptr;
    }
    return new Bitmap{handle};
}

bool getBitmapInfo(const Bitmap* bitmap, BitmapInfo& info) {
    if (bitmap == nullptr) return false;
    BITMAP description{};
    if (GetObjectA(bitmap->handle, sizeof description, &description) == 0 || description.bmBits == nullptr)
        return false;
    info.pixels = description.bmBits;
    info.width = description.bmWidth;
    info.height = description.bmHeight;
    info.bitsPerPixel = description.bmBitsPixel;
    return true;
}

void deleteBitmap(Bitmap* bitmap) {
    if (bitmap == nullptr) return;
    DeleteObject(bitmap->handle);
    delete bitmap;
}

bool findRawData(std::uintptr_t name, std::uintptr_t module, RawData& out) {
    if (name == 0) return false;
    const HMODULE from = module != 0 ? reinterpret_cast<HMODULE>(module) : programInstance();
    const HRSRC found = FindResourceA(from, reinterpret_cast<LPCSTR>(name), MAKEINTRESOURCEA(rawDataType));
    if (found != nullptr) {
        const DWORD size = SizeofResource(from, found);
        const HGLOBAL loaded = LoadResource(from, found);
        const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (data == nullptr) return false;
        out.data = data;
        out.size = size;
        return true;
    }
    return embedded::findRawData(name, module, out);
}

}  // namespace platform
