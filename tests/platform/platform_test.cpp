// The SDL backend of the platform layer: resources, files, GL context and the silent device.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "platform/GLContext.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "tests/support/TempName.h"

namespace {

// A 3 x 2 bitmap: rows of 9 bytes padded to 12.
std::vector<unsigned char> makeBmp(int width, int height, int bits) {
    // Three bytes a pixel are counted whatever `bits` says, so the 8-bit bitmap differs from the
    // good one only in its header field. For a width of 3, 9 + 3 = 12 is already a multiple of 4.
    const int stride = (width * 3 + 3) & ~3;
    // For 3 x 2 this makes 54 + 12 * 2 = 78 bytes. Whatever is not set below stays zero, the
    // unused header fields as well as the other pixels.
    std::vector<unsigned char> file(54 + stride * height, 0);
    // Stores a number lowest byte first, as BMP headers have it: 54 in four bytes becomes 36 00 00
    // 00 in hex.
    auto put = [&](int at, unsigned value, int count) {
        for (int i = 0; i < count; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<unsigned>(file.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    // A positive height means the rows are stored from the bottom up, so the first stored pixel is
    // the bottom left one.
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    file[54] = 0x11;  // blue of the first stored pixel
    return file;
}

// These vectors own the bytes that the resource table points at. They must stay defined above the
// table, since globals in one file are initialised in order, and must not change size afterwards.
const std::vector<unsigned char> goodBmp = makeBmp(3, 2, 24);
const std::vector<unsigned char> eightBitBmp = makeBmp(3, 2, 8);
// Keeps 74 of the 78 bytes while the header still announces two full rows, so the last row is cut
// short.
const std::vector<unsigned char> truncatedBmp(goodBmp.begin(), goodBmp.end() - 4);
const unsigned char song[] = {1, 2, 3, 4, 5};

}  // namespace

extern "C" {
// Numbers belong to a type: raw data 1 exists here, yet a bitmap 1 must not be found.
const platform::EmbeddedResource zarvikEmbeddedResources[] = {
    {platform::ResourceBitmap, 2, goodBmp.data(), goodBmp.size()},
    {platform::ResourceBitmap, 3, eightBitBmp.data(), eightBitBmp.size()},
    {platform::ResourceBitmap, 4, truncatedBmp.data(), truncatedBmp.size()},
    {platform::ResourceRawData, 1, song, sizeof song},
};
// Kept by hand, so it has to change together with the entries above.
const std::size_t zarvikEmbeddedResourceCount = 4;
}

TEST(Resources, BitmapsAreFoundByNumberAndDescribedAsStored) {
    platform::Bitmap* bitmap = platform::loadBitmap(2);
    ASSERT_NE(bitmap, nullptr);
    platform::BitmapInfo info{};
    ASSERT_TRUE(platform::getBitmapInfo(bitmap, info));
    EXPECT_EQ(info.width, 3);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_EQ(static_cast<const unsigned char*>(info.pixels)[0], 0x11);
    // Deleted last, because `info.pixels` is read just before.
    platform::deleteBitmap(bitmap);
}

TEST(Resources, MissingOrUnusableBitmapsAreNotFound) {
    // 0, 7 and 99 are in no entry and 1 is raw data only, while 3 and 4 are in the table but hold
    // the 8-bit and the shortened file.
    for (int id : {0, 1, 3, 4, 7, 99}) EXPECT_EQ(platform::loadBitmap(id), nullptr) << "id " << id;
}

TEST(Resources, RawDataByNumberOfTheProgramItself) {
    platform::RawData data{};
    ASSERT_TRUE(platform::findRawData(1, 0, data));
    EXPECT_EQ(data.size, sizeof song);
    EXPECT_EQ(std::memcmp(data.data, song, sizeof song), 0);
    EXPECT_FALSE(platform::findRawData(2, 0, data));
    // The number exists, so it is the non-zero second argument that makes this fail.
    EXPECT_FALSE(platform::findRawData(1, 1234, data));
    // A name passed as a pointer value in place of a number finds nothing either.
    EXPECT_FALSE(platform::findRawData(reinterpret_cast<std::uintptr_t>("SONG"), 0, data));
}

TEST(File, OpensRegularFilesOnly) {
    const std::filesystem::path dir = testsupport::tempName("platform-test");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "data.bin").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fputs("hello world", out);
    std::fclose(out);

    platform::File* file = platform::openFile(path.c_str());
    ASSERT_NE(file, nullptr);
    // Zeroed and longer than the five bytes read, so the text in it is terminated for the string
    // comparison.
    char buffer[8] = {};
    EXPECT_TRUE(platform::seekFile(file, 6));
    // The file has 11 bytes; from offset 6 only 5 are left of the 8 asked for. The next read, at
    // the end, gives 0.
    EXPECT_EQ(platform::readFile(file, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_EQ(platform::readFile(file, buffer, sizeof buffer), 0);
    platform::closeFile(file);

    // A plain fopen for reading can succeed on a directory under Linux, so a refusal here needs a
    // check of its own.
    EXPECT_EQ(platform::openFile(dir.string().c_str()), nullptr);
    EXPECT_EQ(platform::openFile(""), nullptr);
    EXPECT_EQ(platform::openFile((dir / "missing").string().c_str()), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(GLContext, OffscreenWindowGetsACompatibilityContextWithBufferObjects) {
    ASSERT_TRUE(platform::registerWindowClass("platform test"));
    platform::Window* window = platform::createWindow("platform test", 64, 32, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform::setPixelFormat(window));
    platform::GLContextHandle context = platform::createGLContext(window);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(platform::makeCurrent(window, context));
    // Needs the context to be current. A core profile would return null for this query, which is
    // why the test asks for the string.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    EXPECT_NE(std::strstr(extensions, "GL_ARB_vertex_buffer_object"), nullptr);
    EXPECT_NE(platform::glProcAddress("glGenBuffersARB"), nullptr);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    // Taken down in reverse order: the context is released, then deleted, and only then do its
    // window and the class go.
    EXPECT_TRUE(platform::releaseCurrent());
    EXPECT_TRUE(platform::deleteGLContext(context));
    platform::destroyWindow(window);
    platform::unregisterWindowClass("platform test");
}

TEST(AudioDevice, SilentDeviceConsumesTheBufferAtTheRateOfTheClock) {
    // Lasts 65536 / 192000 s, about 341 ms, so the 200 ms sleep covers some 38400 bytes of it.
    // Being static, it outlives the device that loops over it.
    static unsigned char ring[65536];
    platform::AudioDevice* device = platform::openSilentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->playedBytes(), 0u);
    const std::int64_t beforeStart = platform::counterValue();
    ASSERT_TRUE(device->startLoop(ring, sizeof ring));
    const std::int64_t afterStart = platform::counterValue();
    platform::sleepMs(200);
    const std::int64_t beforeRead = platform::counterValue();
    const std::uint32_t played = device->playedBytes();
    const std::int64_t afterRead = platform::counterValue();
    auto seconds = [](std::int64_t from, std::int64_t to) {
        return double(to - from) / double(platform::counterFrequency());
    };
    // 192000 bytes a second of the counter: within the shortest and the longest stretch the
    // reading can cover, less at most one frame (whole frames only), however late either call.
    EXPECT_GE(played / 192000.0, seconds(afterStart, beforeRead) - 1.0 / 48000);
    EXPECT_LE(played / 192000.0, seconds(beforeStart, afterRead));
    EXPECT_GT(played, 0u);
    // A frame is 192000 / 48000 = 4 bytes.
    EXPECT_EQ(played % 4, 0u);
    device->reset();
    EXPECT_EQ(device->playedBytes(), 0u);
    platform::closeAudioDevice(device);
}

TEST(Window, ClassesAreRegisteredByNameOnceEach) {
    ASSERT_TRUE(platform::registerWindowClass("first class"));
    ASSERT_TRUE(platform::registerWindowClass("second class"));
    EXPECT_FALSE(platform::registerWindowClass("first class")) << "already registered";
    platform::Window* a = platform::createWindow("first class", 32, 32, false);
    platform::Window* b = platform::createWindow("second class", 32, 32, false);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(platform::createWindow("unknown class", 32, 32, false), nullptr);
    // Both windows go before their classes are unregistered.
    platform::destroyWindow(a);
    platform::destroyWindow(b);
    platform::unregisterWindowClass("first class");
    // The second class is still registered here, so the refusal depends on the name and not on
    // there being no class left.
    EXPECT_EQ(platform::createWindow("first class", 32, 32, false), nullptr);
    platform::unregisterWindowClass("second class");
}
