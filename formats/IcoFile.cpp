// An icon entry is a headerless bitmap of twice the height: bottom-up BGRA rows, then a 1-bit
// transparency mask with rows padded to 32 bits.
#include "formats/IcoFile.h"

#include "formats/LittleEndian.h"

namespace resgen {
namespace {

std::vector<std::uint8_t> iconImage(const Image& image) {
    const std::uint32_t maskStride = ((image.width + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    le::append32(out, 40);
    le::append32(out, image.width);
    le::append32(out, image.height * 2);  // colour rows and mask rows
    le::append16(out, 1);
    le::append16(out, 32);
    le::append32(out, 0);
    le::append32(out, image.width * image.height * 4 + maskStride * image.height);
    for (int i = 0; i < 4; ++i) le::append32(out, 0);
    for (int y = image.height - 1; y >= 0; --y)  // an icon is shown as a bitmap viewer shows it
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    for (int y = image.height - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y).a < 128) row[x / 8] |= 0x80 >> (x % 8);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> encodeIco(const std::vector<Image>& images, const PngEncoder& encodePng) {
    std::vector<std::vector<std::uint8_t>> entries;
    for (const Image& image : images) entries.push_back(image.width >= 256 ? encodePng(image) : iconImage(image));
    std::vector<std::uint8_t> out;
    le::append16(out, 0);
    le::append16(out, 1);  // icon
    le::append16(out, static_cast<std::uint32_t>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].width));  // 256 is written as 0
        out.push_back(static_cast<std::uint8_t>(images[i].height));
        out.push_back(0);  // no palette
        out.push_back(0);
        le::append16(out, 1);
        le::append16(out, 32);
        le::append32(out, static_cast<std::uint32_t>(entries[i].size()));
        le::append32(out, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

}  // namespace resgen
