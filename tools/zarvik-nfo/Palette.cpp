#include "Palette.h"

namespace nfo {
namespace {

std::uint32_t keyOf(const resgen::Rgba& pixel) {
    return 1u << 24 | std::uint32_t(pixel.r) << 16 | std::uint32_t(pixel.g) << 8 | pixel.b;
}

}  // namespace

std::size_t Palette::slot(std::uint32_t key) const {
    std::size_t at = (key * 2654435761u) >> 22;  // the top 10 bits of a multiplicative hash
    static_assert(slotCount == 1u << 10);
    while (keys_[at] != 0 && keys_[at] != key) at = (at + 1) % slotCount;
    return at;
}

bool Palette::gather(const resgen::Rgba* pixels, std::size_t count) {
    // Runs of one colour are the rule (black above all): each run costs one look-up.
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < count && !full_; ++i) {
        const std::uint32_t key = keyOf(pixels[i]);
        if (key == last) continue;
        last = key;
        const std::size_t at = slot(key);
        if (keys_[at] == key) continue;
        if (colours_ == maxColours) {
            full_ = true;
            break;
        }
        keys_[at] = key;
        values_[at] = static_cast<std::uint8_t>(colours_);
        rgb_[3 * colours_] = pixels[i].r;
        rgb_[3 * colours_ + 1] = pixels[i].g;
        rgb_[3 * colours_ + 2] = pixels[i].b;
        ++colours_;
    }
    return !full_;
}

void Palette::index(const resgen::Rgba* pixels, std::size_t count, std::uint8_t* indices) const {
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t key = keyOf(pixels[i]);
        if (key != last) {
            const std::size_t at = slot(key);
            // A colour never gathered takes index 0 rather than one past the palette.
            lastIndex = keys_[at] == key ? values_[at] : 0;
            last = key;
        }
        indices[i] = lastIndex;
    }
}

}  // namespace nfo
