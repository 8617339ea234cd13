// Writing and reading the 24-bit bitmaps the program embeds.
#include "formats/BmpFile.h"

#include "formats/LittleEndian.h"

namespace resgen {

// Turns an Image into the bytes of an uncompressed 24-bit bitmap and back again. Encoding writes a
// 54-byte header and then the rows in image order. Decoding goes through bmp24Layout, which checks
// the header and the pixel range and yields the offset and stride that decodeBmp24 then indexes
// with, so the pixel loops need no bounds checks of their own. Alpha is not stored, so a decoded
// image is opaque throughout.
std::vector<std::uint8_t> encodeBmp24(const Image& image) {
    const std::uint32_t stride = bmpRowStride(image.width);
    const std::uint32_t pixelBytes = stride * image.height;
    std::vector<std::uint8_t> out;
    out.reserve(bmpPixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    le::append32(out, bmpPixelOffset + pixelBytes);
    le::append32(out, 0);  // two reserved words
    le::append32(out, bmpPixelOffset);
    le::append32(out, bmpInfoHeaderSize);
    le::append32(out, image.width);
    le::append32(out, image.height);  // positive: bottom-up
    le::append16(out, 1);             // planes
    le::append16(out, 24);
    le::append32(out, 0);  // uncompressed
    le::append32(out, pixelBytes);
    le::append32(out, 2835);  // 72 dots per inch, as pixels per metre
    le::append32(out, 2835);
    le::append32(out, 0);  // no palette
    le::append32(out, 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        // Fills the row up to the stride: at width 5 the pixels take 15 bytes and the stride is
        // 16, so one zero follows.
        for (std::uint32_t pad = image.width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

std::optional<Bmp24Layout> bmp24Layout(const std::uint8_t* data, std::size_t size) {
    // Requiring 54 bytes up front covers every fixed-offset header read below, the furthest of
    // which ends at byte 34.
    if (data == nullptr || size < bmpPixelOffset || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le::read32(data + 10);
    const std::uint32_t infoSize = le::read32(data + 14);
    const auto width = static_cast<std::int32_t>(le::read32(data + 18));
    const auto height = static_cast<std::int32_t>(le::read32(data + 22));
    if (infoSize < bmpInfoHeaderSize || le::read16(data + 26) != 1 || le::read16(data + 28) != 24 ||
        le::read32(data + 30) != 0)
        return std::nullopt;
    // A negative height, which marks top-down rows, is refused here. The side limit also keeps
    // stride times height at or below 49152 * 16384, which fits 32 bits.
    if (width <= 0 || height <= 0 || width > maximumBmpSide || height > maximumBmpSide) return std::nullopt;
    const std::size_t stride = bmpRowStride(width);
    // The offset is compared first because size - offset is unsigned and would wrap to a huge
    // value if the offset lay past the end.
    if (offset > size || size - offset < stride * static_cast<std::size_t>(height)) return std::nullopt;
    return Bmp24Layout{offset, width, height, stride};
}

std::optional<Image> decodeBmp24(const std::uint8_t* data, std::size_t size) {
    const auto layout = bmp24Layout(data, size);
    if (!layout) return std::nullopt;
    Image image(layout->width, layout->height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = data + layout->pixelOffset + layout->stride * y;
        for (int x = 0; x < image.width; ++x) image.at(x, y) = {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    }
    return image;
}

}  // namespace resgen
