// The PNG encoder read back by libpng: every kind of file it writes decodes to the pixels it was
// given, at widths that leave a row's last byte part full and band counts above one.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/PngEncoder.h"

namespace {

// The defaults stand for a failed decode: no size and no pixels. Depth and colour type may be set
// even then, since they are taken from the raw bytes.
struct Decoded {
    int width = 0, height = 0, depth = 0, colourType = -1;
    std::vector<std::uint8_t> rgba;  // width * height pixels
};

Decoded decode(const std::vector<std::uint8_t>& bytes) {
    Decoded out;
    // Bit depth and colour type as the header has them, before libpng's own conversion.
    if (bytes.size() >= 26) {
        // The signature takes 8 bytes, the chunk's length and type 4 each, width and height 4
        // each: 24 bytes come before the depth, and the colour type follows it.
        out.depth = bytes[24];
        out.colourType = bytes[25];
    }
    png_image image{};
    // libpng refuses the image unless the version is set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    // Must be set before the size is computed, as PNG_IMAGE_SIZE depends on the format. With RGBA,
    // files without transparency come back with alpha 255.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        out.rgba.clear();
        return out;
    }
    // Set only after a full decode, so a caller that checks the size first never indexes an empty
    // pixel vector.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

// What `write` puts in a file, the file being one the system deletes when closed.
template <typename Write>
std::vector<std::uint8_t> written(bool& ok, Write write) {
    // Closing through the pointer's deleter removes the file on every way out.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        ok = false;
        return {};
    }
    ok = write(file.get());
    // A stream open for both writing and reading needs a flush or a reposition between the two;
    // the rewind then starts the reading at byte 0.
    std::fflush(file.get());
    std::rewind(file.get());
    std::vector<std::uint8_t> bytes;
    // `c` is an int so that a byte of 255 is not mistaken for EOF.
    for (int c; (c = std::fgetc(file.get())) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

// All odd, so at 1, 2 or 4 bits a pixel no row ends on a whole byte: 33 pixels at 1 bit take 5
// bytes, the last holding a single pixel.
const int widths[] = {1, 3, 5, 7, 9, 33};
constexpr int bandHeight = 3, bandCount = 2;

}  // namespace

TEST(PngEncoder, PalettePicturesDecodeToTheirColoursAtTheFewestBits) {
    // Counts on both sides of what 1, 2, 4 and 8 bits can index: 2 and 3, 4 and 5, 16 and 17, up
    // to the full 256.
    for (const int colours : {1, 2, 3, 4, 5, 16, 17, 255, 256}) {
        std::vector<std::uint8_t> palette;
        // Red alone is different for each entry, so a wrong index cannot decode to the right
        // colour.
        for (int i = 0; i < colours; ++i)
            palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 37)});
        for (const int width : widths) {
            SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(width) + " wide");
            // Varies along both axes, so shifted or swapped rows show up. With 5 colours, x = 2
            // and y = 4 give 26 % 5 = 1.
            const auto indexAt = [&](int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 3) % colours); };
            std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * bandHeight);
            // Each call overwrites the same buffer, so the encoder has to use up a band before it
            // asks for the next. Band 1 holds picture rows 3 to 5.
            const auto fill = [&](int index) {
                for (int y = 0; y < bandHeight; ++y)
                    for (int x = 0; x < width; ++x) band[y * width + x] = indexAt(x, index * bandHeight + y);
                return band.data();
            };
            bool ok = false;
            const auto bytes = written(ok, [&](std::FILE* file) {
                const std::uint8_t* rgb = palette.data();
                return platform::writePalettePngBands(file, width, bandHeight, bandCount, rgb, colours, fill);
            });
            ASSERT_TRUE(ok);
            const Decoded picture = decode(bytes);
            EXPECT_EQ(picture.colourType, PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(picture.depth, platform::paletteBitDepth(colours));
            // Fatal, unlike the checks above, because the loops below index the pixels by this
            // size.
            ASSERT_EQ(picture.width, width);
            ASSERT_EQ(picture.height, bandHeight * bandCount);
            for (int y = 0; y < picture.height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = &picture.rgba[4 * (static_cast<std::size_t>(y) * width + x)];
                    const std::uint8_t* expected = &palette[3 * indexAt(x, y)];
                    ASSERT_TRUE(p[0] == expected[0] && p[1] == expected[1] && p[2] == expected[2] && p[3] == 255)
                        << "at " << x << "," << y;
                }
        }
    }
}

TEST(PngEncoder, OpaqueBandsAndWholePicturesDecodeToTheirPixels) {
    for (const int width : widths) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        const int height = bandHeight * bandCount;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        // Alpha is 255 in every fourth byte; the colour bytes run through i * 13 modulo 256.
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 13);
        // The distance between bands in the whole picture: at width 3, band 1 starts at byte 3 * 3
        // * 4 = 36.
        const std::size_t bandBytes = static_cast<std::size_t>(width) * bandHeight * 4;
        bool ok = false;
        const auto banded = written(ok, [&](std::FILE* file) {
            return platform::writeOpaquePngBands(file, width, bandHeight, bandCount,
                                                 [&](int index) { return rgba.data() + index * bandBytes; });
        });
        ASSERT_TRUE(ok);
        // The whole picture at once, opaque and with one pixel half transparent.
        std::vector<std::uint8_t> seeThrough = rgba;
        // Byte 3 is the alpha of the first pixel. Its colour bytes stay as they were and must come
        // back unchanged, not scaled by alpha.
        seeThrough[3] = 128;
        struct Case {
            const char* what;
            std::vector<std::uint8_t> bytes;
            // A reference, so the pixel vectors have to outlive the table of cases.
            const std::vector<std::uint8_t>& pixels;
            int colourType;
        };
        // One pixel below 255 is enough to call for an alpha channel; fully opaque input is
        // expected as plain RGB.
        const Case cases[] = {
            {"bands", banded, rgba, PNG_COLOR_TYPE_RGB},
            {"whole, opaque", platform::encodePng(rgba.data(), width, height), rgba, PNG_COLOR_TYPE_RGB},
            {"whole, one pixel half transparent", platform::encodePng(seeThrough.data(), width, height), seeThrough,
             PNG_COLOR_TYPE_RGB_ALPHA},
        };
        for (const Case& c : cases) {
            const Decoded picture = decode(c.bytes);
            EXPECT_EQ(picture.colourType, c.colourType) << c.what;
            EXPECT_EQ(picture.depth, 8) << c.what;
            EXPECT_EQ(picture.width, width) << c.what;
            EXPECT_EQ(picture.height, height) << c.what;
            EXPECT_EQ(picture.rgba, c.pixels) << c.what;
        }
    }
}

TEST(PngEncoder, RefusesWhatItCannotWrite) {
    // Has room for 257 entries, so that case is about the count and not about reading past the
    // array.
    const std::uint8_t palette[3 * 257] = {};
    const std::uint8_t pixels[4 * 4] = {};
    const auto band = [&](int) { return pixels; };
    bool ok = true;
    struct Case {
        const char* what;
        int width, bandHeight, bandCount, colours;
        const std::uint8_t* palette;
    };
    // Each case spoils one argument of an otherwise valid call: 2 wide, one band of 2 rows, 2
    // colours.
    const Case cases[] = {
        {"no colours", 2, 2, 1, 0, palette}, {"257 colours", 2, 2, 1, 257, palette},
        {"no palette", 2, 2, 1, 2, nullptr}, {"no width", 0, 2, 1, 2, palette},
        {"no rows", 2, 0, 1, 2, palette},    {"no bands", 2, 2, 0, 2, palette},
    };
    for (const Case& c : cases) {
        written(ok, [&](std::FILE* file) {
            return platform::writePalettePngBands(file, c.width, c.bandHeight, c.bandCount, c.palette, c.colours, band);
        });
        EXPECT_FALSE(ok) << c.what;
    }
    // Called directly, since `written` would supply a real file.
    EXPECT_FALSE(platform::writePalettePngBands(nullptr, 2, 2, 1, palette, 2, band));
    EXPECT_FALSE(platform::writeOpaquePngBands(nullptr, 2, 2, 1, band));
    for (const int bad : {0, -1}) {
        written(ok, [&](std::FILE* file) { return platform::writeOpaquePngBands(file, bad, 2, 1, band); });
        EXPECT_FALSE(ok) << bad;
        // encodePng has no success flag; an empty vector is how it reports a refusal.
        EXPECT_TRUE(platform::encodePng(pixels, bad, 2).empty()) << bad;
        EXPECT_TRUE(platform::encodePng(pixels, 2, bad).empty()) << bad;
    }
    EXPECT_TRUE(platform::encodePng(nullptr, 2, 2).empty());
}
