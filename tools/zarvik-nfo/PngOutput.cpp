#include "PngOutput.h"

#include <cstdint>
#include <vector>

#include "Palette.h"
#include "platform/PngEncoder.h"

namespace nfo {

static_assert(sizeof(resgen::Rgba) == 4, "an image's pixels are packed red, green, blue and alpha bytes");

// A palette PNG must name its colours in its header, before the first row: a first pass draws
// every band to count them, stopping at the 257th, and the second draws them again to write.
bool writePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                   const std::function<void(int index, resgen::Image& band)>& drawBand) {
    if (width <= 0 || bandHeight <= 0 || bandCount <= 0) return false;
    resgen::Image band(width, bandHeight, {0, 0, 0, 255});
    Palette palette;
    bool few = true;
    for (int index = 0; index < bandCount && few; ++index) {
        drawBand(index, band);
        few = palette.gather(band.pixels.data(), band.pixels.size());
    }
    if (!few)
        return platform::writeOpaquePngBands(file, width, bandHeight, bandCount, [&](int index) {
            drawBand(index, band);
            return reinterpret_cast<const std::uint8_t*>(band.pixels.data());
        });
    std::vector<std::uint8_t> indices(band.pixels.size());
    return platform::writePalettePngBands(file, width, bandHeight, bandCount, palette.rgb(), palette.colours(),
                                          [&](int index) {
                                              drawBand(index, band);
                                              palette.index(band.pixels.data(), band.pixels.size(), indices.data());
                                              return indices.data();
                                          });
}

}  // namespace nfo
