#include "PngOutput.h"

#include <cstdint>

#include "platform/PngEncoder.h"

namespace nfo {

static_assert(sizeof(resgen::Rgba) == 4, "an image's pixels are packed red, green, blue and alpha bytes");

bool writePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                   const std::function<void(int index, resgen::Image& band)>& drawBand) {
    if (width <= 0 || bandHeight <= 0 || bandCount <= 0) return false;
    resgen::Image band(width, bandHeight, {0, 0, 0, 255});
    return platform::writeOpaquePngBands(file, width, bandHeight, bandCount, [&](int index) {
        drawBand(index, band);
        return reinterpret_cast<const std::uint8_t*>(band.pixels.data());
    });
}

}  // namespace nfo
