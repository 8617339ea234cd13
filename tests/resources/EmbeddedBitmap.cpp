// Strict reading of the generated .bmp bytes: every header field the reader relies on is checked.
#include "EmbeddedBitmap.h"

#include "formats/LittleEndian.h"

namespace restest {

// Looks up entries of the embedded table and decodes a 24-bit bitmap into RGB pixels.
// embeddedBitmap collects the matches for an id through findAll and hands a single match to
// readBitmap; no match or several become a problem text. Failures travel in Bitmap::problem, so a
// caller checks that it is empty before using the pixels.
std::vector<const platform::EmbeddedResource*> findAll(int type, int id) {
    std::vector<const platform::EmbeddedResource*> found;
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i)
        if (zarvikEmbeddedResources[i].type == type && zarvikEmbeddedResources[i].id == id)
            found.push_back(&zarvikEmbeddedResources[i]);
    return found;
}

Bitmap readBitmap(const unsigned char* data, std::size_t size) {
    Bitmap bmp;
    // 54 bytes are the 14-byte file header plus the 40-byte info header; testing the size first
    // keeps the fixed-offset reads below inside the data.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return bmp.problem = "no BM header", bmp;
    if (le::read32(data + 2) != size) return bmp.problem = "file size field differs from the data size", bmp;
    const std::uint32_t offset = le::read32(data + 10);
    if (le::read32(data + 14) != 40) return bmp.problem = "info header is not 40 bytes", bmp;
    const auto width = static_cast<std::int32_t>(le::read32(data + 18));
    const auto height = static_cast<std::int32_t>(le::read32(data + 22));
    bmp.bitsPerPixel = static_cast<int>(le::read16(data + 28));
    // Both signs are settled before the stride is computed, since a negative value converted to
    // size_t would become huge.
    if (height <= 0) return bmp.problem = "not bottom-up (height must be positive)", bmp;
    if (width <= 0) return bmp.problem = "width not positive", bmp;
    if (le::read16(data + 26) != 1) return bmp.problem = "planes is not 1", bmp;
    if (bmp.bitsPerPixel != 24) return bmp.problem = "not 24 bits per pixel", bmp;
    if (le::read32(data + 30) != 0) return bmp.problem = "compressed", bmp;
    // Rounds the row up to a multiple of 4: width 114 gives 342 bytes, stored as 344.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (offset < 54 || offset + stride * height != size) return bmp.problem = "pixel rows do not fill the file", bmp;
    // Zero is allowed here for uncompressed bitmaps.
    const std::uint32_t imageSize = le::read32(data + 34);
    if (imageSize != 0 && imageSize != stride * height) return bmp.problem = "image size field is wrong", bmp;
    bmp.width = width;
    bmp.height = height;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + offset + stride * y;
        // The file stores blue, green, red; the order is turned round for Rgb.
        for (int x = 0; x < width; ++x) bmp.pixels.push_back({row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        for (std::size_t pad = static_cast<std::size_t>(width) * 3; pad < stride; ++pad)
            if (row[pad] != 0) return bmp.problem = "row padding is not zero", bmp;
    }
    return bmp;
}

Bitmap embeddedBitmap(int id) {
    const auto found = findAll(platform::ResourceBitmap, id);
    if (found.size() != 1) {
        Bitmap bmp;
        bmp.problem = "bitmap " + std::to_string(id) + " is embedded " + std::to_string(found.size()) + " times";
        return bmp;
    }
    return readBitmap(found[0]->data, found[0]->size);
}

}  // namespace restest
