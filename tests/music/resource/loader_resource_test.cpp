// The resource source: a module in this program's raw-data resources, found by number.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/XmWriter.h"
#include "music/Internal.h"
#include "music/Offline.h"
#include "platform/Resources.h"

namespace {

// Filled by the test before any load; the table points at it.
unsigned char moduleImage[4096];

}  // namespace

extern "C" {
const platform::EmbeddedResource zarvikEmbeddedResources[] = {
    {platform::ResourceBitmap, 1, moduleImage, 10},  // a bitmap 1 is not raw data 1
    {platform::ResourceRawData, 1, moduleImage, sizeof moduleImage},
    {platform::ResourceRawData, 3, moduleImage, 0},
};
const std::size_t zarvikEmbeddedResourceCount = 3;
}

namespace {

TEST(ResourceSource, LoadsRawDataByNumber) {
    xmwriter::Module m;
    m.title = "from a resource";
    m.channels = 5;
    m.orders = {0, 0};
    m.addPattern(12);
    m.addInstrument().addSample({1, 2, 3});
    const auto image = xmwriter::write(m);
    ASSERT_LE(image.size(), sizeof moduleImage);
    std::memcpy(moduleImage, image.data(), image.size());  // the rest stays zero, as padding

    ASSERT_TRUE(xm::loadSong(reinterpret_cast<const void*>(std::uintptr_t(1)), 0, 0));
    EXPECT_STREQ(xm::player.songTitle, "from a resource");
    EXPECT_EQ(xm::song.channelCount, 5u);
    EXPECT_EQ(xm::song.songLength, 2);
    EXPECT_EQ(xm::song.patterns[0].rows, 12);
    EXPECT_EQ(xm::song.instruments[0].samples[0]->data()[2], 3 << 8);

    // Another module handle, an unknown number, a name, or an empty resource: nothing loads.
    EXPECT_FALSE(xm::loadSong(reinterpret_cast<const void*>(std::uintptr_t(1)), 1, 0));
    EXPECT_FALSE(xm::loadSong(reinterpret_cast<const void*>(std::uintptr_t(2)), 0, 0));
    EXPECT_FALSE(xm::loadSong("SONG", 0, 0));
    EXPECT_FALSE(xm::loadSong(reinterpret_cast<const void*>(std::uintptr_t(3)), 0, 0));
    xm::unloadSong();
}

}  // namespace
