// The platform layer's encoder (libpng here): one PNG writer for the generator and the tools.
#include "PngFile.h"

#include <cstdio>

#include "platform/PngEncoder.h"

namespace resgen {

static_assert(sizeof(Rgba) == 4, "an image's pixels are packed red, green, blue and alpha bytes");

std::vector<std::uint8_t> encodePng(const Image& image) {
    return platform::encodePng(reinterpret_cast<const std::uint8_t*>(image.pixels.data()), image.width, image.height);
}

bool writePngFile(const std::string& path, const Image& image) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace resgen
