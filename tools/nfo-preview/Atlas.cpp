// Reading a 24-bit .bmp into stored row order, the order the texture upload takes it in.
#include "Atlas.h"

#include <fstream>
#include <iterator>

#include "platform/Resources.h"

namespace {

// Loads an atlas picture from a .bmp file or from a bitmap resource into packed 3-byte texels,
// keeping the rows in stored order. Both readers accept only 24-bit pictures and drop the padding
// that rounds each stored row up to 4 bytes. On failure they return false with a reason in error
// and leave the atlas untouched. Header fields are gathered lowest byte first without a range
// check, so the file's size must be tested before them.
std::uint32_t little(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

}  // namespace

bool readAtlasBmp(const char* path, Atlas& atlas, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return false;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes cover the header fields read below, the last of which ends at byte 33.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
        error = "not a .bmp file";
        return false;
    }
    const std::uint32_t dataAt = little(file, 10, 4);
    const auto width = static_cast<std::int32_t>(little(file, 18, 4));
    const auto height = static_cast<std::int32_t>(little(file, 22, 4));
    if (little(file, 28, 2) != 24 || little(file, 30, 4) != 0) {
        error = "not an uncompressed 24-bit bitmap";
        return false;
    }
    // A negative height stores the top row first; the texture would then take it first.
    const std::int64_t rows = height < 0 ? -std::int64_t(height) : height;
    // Rounds a row up to a multiple of 4 bytes: a width of 114 needs 342 bytes and is stored in
    // 344.
    const std::int64_t stride = (std::int64_t(width) * 3 + 3) / 4 * 4;
    // The limits are tested before the product, which then stays within 49152 * 16384 and cannot
    // overflow. Extra bytes after the pixels are accepted.
    if (width <= 0 || rows == 0 || width > 16384 || rows > 16384 || dataAt + stride * rows > static_cast<std::int64_t>(file.size())) {
        error = "bad size or truncated";
        return false;
    }
    atlas.width = width;
    atlas.height = static_cast<int>(rows);
    atlas.texels.resize(static_cast<std::size_t>(width) * 3 * rows);
    for (std::int64_t row = 0; row < rows; ++row) {
        const auto from = file.begin() + static_cast<std::ptrdiff_t>(dataAt + row * stride);
        // Steps by the padded stride in the file but by width * 3 in the atlas.
        std::copy(from, from + width * 3, atlas.texels.begin() + row * width * 3);
    }
    return true;
}

bool readAtlasResource(int resourceId, Atlas& atlas, std::string& error) {
    platform::Bitmap* bitmap = platform::loadBitmap(resourceId);
    platform::BitmapInfo info{};
    // The order matters: the bitmap is queried only if it loaded, and its depth is read only if
    // the query succeeded.
    if (bitmap == nullptr || !platform::getBitmapInfo(bitmap, info) || info.bitsPerPixel != 24) {
        platform::deleteBitmap(bitmap);
        error = "no 24-bit bitmap resource " + std::to_string(resourceId) + " in this program";
        return false;
    }
    // Rows are stored bottom-up and padded to 4 bytes, the layout the texture upload reads.
    const std::size_t stride = (static_cast<std::size_t>(info.width) * 3 + 3) / 4 * 4;
    atlas.width = info.width;
    atlas.height = info.height;
    atlas.texels.resize(static_cast<std::size_t>(info.width) * 3 * info.height);
    const auto* pixels = static_cast<const std::uint8_t*>(info.pixels);
    for (int row = 0; row < info.height; ++row)
        std::copy(pixels + row * stride, pixels + row * stride + info.width * 3, atlas.texels.begin() + row * info.width * 3);
    // The texels have been copied out by now, so the atlas does not depend on the bitmap's memory.
    platform::deleteBitmap(bitmap);
    return true;
}
