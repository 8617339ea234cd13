// The colours of a picture gathered band by band, while there are few enough for a PNG palette,
// and each pixel's index among them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/Image.h"

namespace nfo {

class Palette {
public:
    static constexpr int maxColours = 256;

    // Takes in the colours of `count` pixels (alpha ignored); false once the picture has more than
    // `maxColours`, and then the palette is of no further use.
    bool gather(const resgen::Rgba* pixels, std::size_t count);
    // Each pixel's index, every colour among those gathered.
    void index(const resgen::Rgba* pixels, std::size_t count, std::uint8_t* indices) const;
    int colours() const { return colours_; }
    const std::uint8_t* rgb() const { return rgb_.data(); }  // colours() red, green, blue triples

private:
    // Open addressing at a quarter full at most; a key is the colour with bit 24 set, 0 an empty slot.
    static constexpr std::size_t slotCount = 4 * maxColours;
    std::size_t slot(std::uint32_t key) const;

    std::array<std::uint32_t, slotCount> keys_{};
    std::array<std::uint8_t, slotCount> values_{};
    std::array<std::uint8_t, 3 * maxColours> rgb_{};
    int colours_ = 0;
    bool full_ = false;
};

}  // namespace nfo
