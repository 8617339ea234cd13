// The reader scene stepped frame by frame while the real player plays a song through a device
// whose position the test moves: the cue, the reveal and the beat come from the music.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "app/GLWindow.h"
#include "formats/XmWriter.h"
#include "music/Playing.h"
#include "music/Xm.h"
#include "platform/AudioDevice.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"
#include "tests/support/HandDevice.h"
#include "tests/support/gl/GLTest.h"

namespace {

std::atomic<long> allocations{0};

using testsupport::HandDevice;

// Speed 1 at 109 BPM: rows of 1100 frames, a little longer than a 1024-frame block, so every
// row is the last of some block and is heard; 64-row patterns.
std::vector<std::uint8_t> song(int positions) {
    xmwriter::Module module = xmwriter::simpleModule();
    module.tempo = 1;
    module.bpm = 109;
    module.orders.assign(positions, 0);
    return xmwriter::write(module);
}

class SceneCue : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        scene::state() = {};
        HandDevice::played = 0;
        xm::setAudioDeviceOpener(HandDevice::openOne);
        window = std::make_unique<GLWindow>(false);
        reader = std::make_unique<SceneIntro>(window.get(), "");
        reader->initGL();
    }
    void play(int positions) {
        image = song(positions);
        ASSERT_NE(xmPlay(image.data(), static_cast<std::uint32_t>(image.size()), XM_SOURCE_MEMORY), 0);
    }
    void TearDown() override {
        xmPlay(nullptr, 0, 0);
        xm::setAudioDeviceOpener(nullptr);
        if (reader) reader->releaseGL();
        reader.reset();
        window.reset();
        GLTest::TearDown();
    }

    // One block further on the device; waits until the feed thread has rendered behind it.
    void hearNextBlock() {
        HandDevice::played += 4096;
        const std::uint32_t target = (HandDevice::played.load() >> 12) & 15;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (xm::nextRingBlock() != target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(xm::nextRingBlock(), target);
    }

    std::vector<std::uint8_t> image;
    std::unique_ptr<GLWindow> window;
    std::unique_ptr<SceneIntro> reader;
};

}  // namespace

// Every allocation of the program is counted; all the unaligned forms are replaced together so
// that each delete meets the allocator of its new.
namespace {
void* counted(std::size_t size) {
    ++allocations;
    return std::malloc(size ? size : 1);
}
}  // namespace
void* operator new(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

TEST_F(SceneCue, TheSongsCueFlashesAndRevealsTheDocument) {
    play(2);
    scene::SceneState& s = scene::state();
    std::uint32_t cue = 0, revealedAt = 0;
    int lastCueUpdate = -1, revealUpdate = -1;
    for (int update = 0; update < 200 && !s.view.textShown; ++update) {
        const std::uint32_t heard = xmGetPosition();
        ASSERT_TRUE(reader->update(1.0 / 60));
        if (s.flash->active && cue == 0) cue = heard;
        if (heard == (1u << 16 | 15)) lastCueUpdate = update;
        if (s.view.textShown) {
            revealedAt = heard;
            revealUpdate = update;
        }
        ASSERT_NO_FATAL_FAILURE(hearNextBlock());
    }
    EXPECT_EQ(cue, 1u << 16 | 15) << "the flash starts on row 15 of position 1";
    EXPECT_TRUE(s.view.textShown);
    EXPECT_EQ(revealedAt >> 16, 1u);
    // The cue row's last update is the first of the climb; the sixteenth clears `rising` and
    // the next one reveals.
    EXPECT_EQ(revealUpdate - lastCueUpdate, 16);
}

TEST_F(SceneCue, WithoutTheCueTheDocumentStaysHidden) {
    play(1);  // position 0 only
    for (int block = 0; block < 120; ++block) {
        ASSERT_TRUE(reader->update(1.0 / 60));
        ASSERT_NO_FATAL_FAILURE(hearNextBlock());
    }
    EXPECT_EQ(xmGetPosition() >> 16, 0u);
    EXPECT_FALSE(scene::state().flash->active);
    EXPECT_FALSE(scene::state().view.textShown);
}

TEST_F(SceneCue, FramesAllocateNothing) {
    play(2);
    scene::SceneState& s = scene::state();
    s.view.textShown = true;
    s.view.autoScroll = true;
    s.flash->trigger();
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(reader->update(1.0 / 60));
    const long before = allocations.load();
    for (int frame = 0; frame < 60; ++frame) {
        reader->update(1.0 / 60);
        reader->onKey(frame % 2 ? 0x28 : 0x26);
    }
    EXPECT_EQ(allocations.load(), before);
}
