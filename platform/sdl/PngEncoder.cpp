// libpng reports failure by a long jump: `encode` keeps nothing with a destructor between setjmp
// and the calls that may jump; the rows and the callers' functions are made before it starts.
#include "platform/PngEncoder.h"

#include <png.h>

#include <cstring>

namespace platform {
namespace {

void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void writeToStream(png_structp png, png_bytep data, png_size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length)
        png_error(png, "write failed");
}

void noFlush(png_structp) {}

// The rows of one band, each `channels` bytes a pixel, filled by `fill(index)` before they are written.
// With `colours` set, each pixel is one byte, an index into `palette` (`colours` red, green, blue
// triples), that libpng packs to the palette's bit depth.
struct Bands {
    int width;
    int bandHeight;
    int bandCount;
    int channels;
    const std::function<void(int index, png_bytep rows)>& fill;
    const std::uint8_t* palette = nullptr;
    int colours = 0;  // 0: RGB or RGBA by `channels`, else 1..256
};

int colourType(const Bands& bands) {
    if (bands.colours > 0) return PNG_COLOR_TYPE_PALETTE;
    return bands.channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
}

bool encode(png_rw_ptr write, void* io, const Bands& bands, png_bytep pixels, png_bytepp rows) {
    png_color palette[PNG_MAX_PALETTE_LENGTH]{};
    for (int i = 0; i < bands.colours; ++i)
        palette[i] = {bands.palette[3 * i], bands.palette[3 * i + 1], bands.palette[3 * i + 2]};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const auto width = static_cast<png_uint_32>(bands.width);
    const auto height = static_cast<png_uint_32>(bands.bandHeight) * static_cast<png_uint_32>(bands.bandCount);
    // The caller bounds the picture; libpng's own default stops at a million rows.
    png_set_user_limits(png, width, height);
    png_set_write_fn(png, io, write, noFlush);
    const int depth = bands.colours > 0 ? paletteBitDepth(bands.colours) : 8;
    png_set_IHDR(png, info, width, height, depth, colourType(bands), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (bands.colours > 0) png_set_PLTE(png, info, palette, bands.colours);
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);  // the rows hold an index a byte
    for (int index = 0; index < bands.bandCount; ++index) {
        bands.fill(index, pixels);
        png_write_rows(png, rows, static_cast<png_uint_32>(bands.bandHeight));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Lays out the row buffer for `bands` and encodes them.
bool encodeBands(png_rw_ptr write, void* io, const Bands& bands) {
    const std::size_t stride = static_cast<std::size_t>(bands.width) * static_cast<std::size_t>(bands.channels);
    std::vector<png_byte> pixels(stride * static_cast<std::size_t>(bands.bandHeight));
    std::vector<png_bytep> rows(static_cast<std::size_t>(bands.bandHeight));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + stride * y;
    return encode(write, io, bands, pixels.data(), rows.data());
}

// `count` RGBA pixels as `channels` bytes each (the first three, or all four).
void copyPixels(const std::uint8_t* from, std::size_t count, int channels, png_bytep to) {
    for (std::size_t i = 0; i < count; ++i, from += 4, to += channels)
        for (int c = 0; c < channels; ++c) to[c] = from[c];
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return {};
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    bool opaque = true;
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = rgba[4 * i + 3] == 255;
    const int channels = opaque ? 3 : 4;
    const std::function<void(int, png_bytep)> fill = [&](int, png_bytep to) { copyPixels(rgba, count, channels, to); };
    std::vector<std::uint8_t> out;
    if (!encodeBands(appendToVector, &out, {width, height, 1, channels, fill})) out.clear();
    return out;
}

bool writeOpaquePngBands(std::FILE* file, int width, int bandHeight, int bandCount,
                         const std::function<const std::uint8_t*(int index)>& band) {
    if (file == nullptr || width <= 0 || bandHeight <= 0 || bandCount <= 0) return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(bandHeight);
    const std::function<void(int, png_bytep)> fill = [&](int index, png_bytep to) {
        copyPixels(band(index), count, 3, to);
    };
    return encodeBands(writeToStream, file, {width, bandHeight, bandCount, 3, fill});
}

bool writePalettePngBands(std::FILE* file, int width, int bandHeight, int bandCount, const std::uint8_t* palette,
                          int colours, const std::function<const std::uint8_t*(int index)>& band) {
    if (file == nullptr || width <= 0 || bandHeight <= 0 || bandCount <= 0 || palette == nullptr || colours < 1 ||
        colours > PNG_MAX_PALETTE_LENGTH)
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(bandHeight);
    const std::function<void(int, png_bytep)> fill = [&](int index, png_bytep to) {
        std::memcpy(to, band(index), count);
    };
    return encodeBands(writeToStream, file, {width, bandHeight, bandCount, 1, fill, palette, colours});
}

}  // namespace platform
