// libpng reports failure by a long jump: encodeRows keeps nothing with a destructor between
// setjmp and the calls that may jump, and the rows are laid out before it starts.
#include "platform/PngEncoder.h"

#include <png.h>

namespace platform {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

bool encodeRows(int width, int height, int colourType, png_bytepp rows, std::vector<std::uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, appendToVector, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(width) * height;
    bool opaque = true;
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = rgba[4 * i + 3] == 255;
    const int channels = opaque ? 3 : 4;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<png_byte> bytes(stride * height);
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y) {
        png_bytep row = rows[y] = bytes.data() + stride * y;
        const std::uint8_t* from = rgba + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, row += channels, from += 4)
            for (int c = 0; c < channels; ++c) row[c] = from[c];
    }
    std::vector<std::uint8_t> out;
    if (!encodeRows(width, height, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, rows.data(), &out))
        out.clear();
    return out;
}

}  // namespace platform
