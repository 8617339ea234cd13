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

void writeToStream(png_structp png, png_bytep data, png_size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "write failed");
}

// Between setjmp and the calls that may jump nothing is made that has a destructor: the RGB rows
// and their pointers are laid out by the caller.
bool encodeBands(std::FILE* file, int width, int bandHeight, int bandCount,
                 const std::function<const std::uint8_t*(int)>& band, png_bytep rgb, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const auto height = static_cast<png_uint_32>(bandHeight) * static_cast<png_uint_32>(bandCount);
    // The caller bounds the picture; libpng's own default stops at a million rows.
    png_set_user_limits(png, static_cast<png_uint_32>(width), height);
    png_set_write_fn(png, file, writeToStream, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(bandHeight);
    for (int index = 0; index < bandCount; ++index) {
        const std::uint8_t* from = band(index);
        png_bytep to = rgb;
        for (std::size_t i = 0; i < pixels; ++i, from += 4) {
            *to++ = from[0];
            *to++ = from[1];
            *to++ = from[2];
        }
        png_write_rows(png, rows, static_cast<png_uint_32>(bandHeight));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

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

bool writeOpaquePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                         const std::function<const std::uint8_t*(int index)>& band) {
    if (file == nullptr || width <= 0 || bandHeight <= 0 || bandCount <= 0) return false;
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    std::vector<png_byte> rgb(stride * static_cast<std::size_t>(bandHeight));
    std::vector<png_bytep> rows(static_cast<std::size_t>(bandHeight));
    for (int y = 0; y < bandHeight; ++y) rows[static_cast<std::size_t>(y)] = rgb.data() + stride * y;
    return encodeBands(file, width, bandHeight, bandCount, band, rgb.data(), rows.data());
}

}  // namespace platform
