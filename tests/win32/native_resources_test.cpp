// The viewer's resource section as windres compiled it: the bitmaps, the song and the icon,
// compared with the files they were made from.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "platform/win32/Win32.h"
#include "tests/support/ReadFile.h"

namespace {

std::vector<std::uint8_t> readOutput(const std::string& name) {
    return testsupport::readBytes(std::string(ZARVIK_RESOURCE_OUTPUTS) + "/" + name);
}

struct Expected {
    int id;
    const char* file;
    int width;
    int height;
};
constexpr Expected bitmaps[] = {
    {2, "atlas.bmp", 128, 128},      {3, "checker-red.bmp", 32, 32}, {4, "checker-green.bmp", 32, 32},
    {5, "checker-blue.bmp", 32, 32}, {6, "arrow.bmp", 16, 16},       {7, "auto-scroll.bmp", 114, 114},
};

TEST(NativeResources, EachBitmapIsTheFileItCameFromAsA24BitBottomUpSection) {
    for (const Expected& e : bitmaps) {
        SCOPED_TRACE(e.file);
        const std::vector<std::uint8_t> file = readOutput(e.file);
        ASSERT_GT(file.size(), 54u);
        platform::Bitmap* bitmap = platform::loadBitmap(e.id);
        ASSERT_NE(bitmap, nullptr);
        platform::BitmapInfo info{};
        ASSERT_TRUE(platform::getBitmapInfo(bitmap, info));
        EXPECT_EQ(info.width, e.width);
        EXPECT_EQ(info.height, e.height);
        EXPECT_EQ(info.bitsPerPixel, 24);
        const std::size_t bytes = static_cast<std::size_t>((e.width * 3 + 3) & ~3) * e.height;
        ASSERT_EQ(file.size(), 54 + bytes);
        // Same rows in the same order: the first row in memory is the file's first stored row.
        EXPECT_EQ(std::memcmp(info.pixels, file.data() + 54, bytes), 0);
        platform::deleteBitmap(bitmap);
    }
    EXPECT_EQ(platform::loadBitmap(1), nullptr);
    EXPECT_EQ(platform::loadBitmap(8), nullptr);
}

TEST(NativeResources, TheSongIsRawDataOne) {
    platform::RawData raw{};
    ASSERT_TRUE(platform::findRawData(1, 0, raw));
    const std::vector<std::uint8_t> song = readOutput("song.xm");
    ASSERT_EQ(raw.size, song.size());
    EXPECT_EQ(std::memcmp(raw.data, song.data(), song.size()), 0);
    // Found in the section itself, not in a linked table.
    EXPECT_NE(FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(10)), nullptr);
    EXPECT_FALSE(platform::findRawData(2, 0, raw));
    EXPECT_FALSE(platform::findRawData(reinterpret_cast<std::uintptr_t>("SONG"), 0, raw));
}

TEST(NativeResources, TheGroupIconIsNamedAppIcon) {
    const HRSRC group = FindResourceA(nullptr, "APP_ICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const std::vector<std::uint8_t> ico = readOutput("app.ico");
    ASSERT_GT(ico.size(), 6u);
    // The group lists as many images as the .ico file holds.
    const auto* header = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, group)));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header[4] | header[5] << 8, ico[4] | ico[5] << 8);
    EXPECT_NE(LoadImageA(GetModuleHandleA(nullptr), "APP_ICON", IMAGE_ICON, 32, 32, 0), nullptr);
}

}  // namespace
