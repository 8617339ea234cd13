#include "PngOutput.h"

#include <cstdio>

#include "platform/File.h"
#include "platform/PngEncoder.h"

namespace nfo {

static_assert(sizeof(resgen::Rgba) == 4, "an image's pixels are packed red, green, blue and alpha bytes");

std::vector<std::uint8_t> encodePng(const resgen::Image& picture) {
    return platform::encodePng(reinterpret_cast<const std::uint8_t*>(picture.pixels.data()), picture.width,
                               picture.height);
}

bool writePngFile(const char* path, const resgen::Image& picture) {
    const std::vector<std::uint8_t> bytes = encodePng(picture);
    if (bytes.empty()) return false;
    std::FILE* file = platform::openStream(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace nfo
