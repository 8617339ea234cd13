// Nearest-pixel enlargement, used for pixel-art icons and for the inspection images.
#include "formats/Image.h"

namespace resgen {

Image scaled(const Image& image, int factor) {
    Image out(image.width * factor, image.height * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

}  // namespace resgen
