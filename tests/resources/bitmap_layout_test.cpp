// The embedded table: each bitmap once, with its size, 24 bits, bottom-up rows padded to 4 bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "EmbeddedBitmap.h"

namespace {

// Compares the embedded table with a fixed list of ids and sizes, once through the test's own
// reader and once through the platform layer. The last test damages a good bitmap to show that the
// reader behind the other checks does reject bad headers and sizes.
struct Expected {
    int id, width, height;
};

// Ids run from 2 to 7 without a gap; the range in NothingElseIsEmbedded and the failing lookups of
// 1 and 8 depend on that, so a new bitmap changes all three.
static constexpr Expected expectedBitmaps[] = {
    {2, 128, 128}, {3, 32, 32}, {4, 32, 32}, {5, 32, 32}, {6, 16, 16}, {7, 114, 114},
};

TEST(EmbeddedResources, EveryBitmapIsThereOnceWithItsSizeAndLayout) {
    for (const Expected& e : expectedBitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id));
        const restest::Bitmap bmp = restest::embeddedBitmap(e.id);
        ASSERT_EQ(bmp.problem, "");
        EXPECT_EQ(bmp.width, e.width);
        EXPECT_EQ(bmp.height, e.height);
        EXPECT_EQ(bmp.bitsPerPixel, 24);
    }
}

TEST(EmbeddedResources, ThePlatformLayerFindsEachBitmapByNumber) {
    for (const Expected& e : expectedBitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id));
        platform::Bitmap* bitmap = platform::loadBitmap(e.id);
        ASSERT_NE(bitmap, nullptr);
        platform::BitmapInfo info{};
        EXPECT_TRUE(platform::getBitmapInfo(bitmap, info));
        EXPECT_EQ(info.width, e.width);
        EXPECT_EQ(info.height, e.height);
        EXPECT_EQ(info.bitsPerPixel, 24);
        // The pixels are the file's rows, in place.
        const auto found = restest::findAll(platform::ResourceBitmap, e.id);
        // Stops the test before found[0] is read from an empty vector.
        ASSERT_EQ(found.size(), 1u);
        // Equal addresses, not just equal bytes: the pixels begin right after the 54 header bytes
        // of the table's own data.
        EXPECT_EQ(static_cast<const unsigned char*>(info.pixels), found[0]->data + 54);
        platform::deleteBitmap(bitmap);
    }
    // The ids on either side of the list; 1 is also the song's id, so the lookup must tell types
    // apart.
    EXPECT_EQ(platform::loadBitmap(1), nullptr);
    EXPECT_EQ(platform::loadBitmap(8), nullptr);
}

// Rejects strangers only; a missing or repeated bitmap or song fails in the tests that demand
// exactly one match.
TEST(EmbeddedResources, NothingElseIsEmbedded) {
    for (std::size_t i = 0; i < zarvikEmbeddedResourceCount; ++i) {
        const auto& r = zarvikEmbeddedResources[i];
        const bool bitmap = r.type == platform::ResourceBitmap && r.id >= 2 && r.id <= 7;
        const bool song = r.type == platform::ResourceRawData && r.id == 1;
        const bool icon = r.type == platform::ResourceIcon && r.id == 1;
        EXPECT_TRUE(bitmap || song || icon) << "type " << r.type << " id " << r.id;
    }
}

// The 114-pixel label has rows of 342 bytes padded to 344: the one bitmap whose padding shows.
TEST(EmbeddedResources, OddWidthRowsArePaddedToFourBytes) {
    const auto found = restest::findAll(platform::ResourceBitmap, 7);
    ASSERT_EQ(found.size(), 1u);
    // 54 + 39,216 = 39,270 bytes, two of padding in each row.
    EXPECT_EQ(found[0]->size, 54u + 344u * 114u);
}

TEST(EmbeddedResources, TheSongIsRawDataOne) {
    const auto found = restest::findAll(platform::ResourceRawData, 1);
    platform::RawData raw{};
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(platform::findRawData(1, 0, raw));
    EXPECT_EQ(raw.data, found[0]->data);
    EXPECT_EQ(raw.size, found[0]->size);
    // Ensures that the 17 bytes compared next exist.
    ASSERT_GT(found[0]->size, 60u);
    EXPECT_EQ(std::memcmp(found[0]->data, "Extended Module: ", 17), 0);
}

TEST(EmbeddedResources, MalformedBitmapsAreToldApart) {
    // The checks above are only worth something if the reader refuses bad files.
    const auto found = restest::findAll(platform::ResourceBitmap, 6);
    ASSERT_EQ(found.size(), 1u);
    // A writable copy, since the table's bytes are const; each damaged header starts again from
    // it.
    std::vector<unsigned char> bytes(found[0]->data, found[0]->data + found[0]->size);
    ASSERT_EQ(restest::readBitmap(bytes.data(), bytes.size()).problem, "");

    auto broken = bytes;
    // Little-endian 0xFFFFFFF0, which is -16 as a signed number.
    broken[22] = 0xF0, broken[23] = 0xFF, broken[24] = 0xFF, broken[25] = 0xFF;  // height -16: top-down
    EXPECT_NE(restest::readBitmap(broken.data(), broken.size()).problem, "");
    broken = bytes;
    broken[28] = 32;
    EXPECT_NE(restest::readBitmap(broken.data(), broken.size()).problem, "");
    // The bytes are intact, but the header's size field is now one more than the size passed.
    EXPECT_NE(restest::readBitmap(bytes.data(), bytes.size() - 1).problem, "");
}

}  // namespace
