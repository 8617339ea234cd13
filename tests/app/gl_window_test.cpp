// GLWindow and the reader application run for real on SDL's offscreen driver: the order of the
// render thread's calls, the frame times, the failure paths, and keys kept apart from frames.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/Errors.h"
#include "app/GLWindow.h"
#include "app/ZarvikReaderFirst.h"
#include "platform/Clock.h"

namespace {

constexpr double oneSixtieth = 0.0166666666666667;

double seconds(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from) / static_cast<double>(platform::counterFrequency());
}

bool contextCurrent() { return glGetString(GL_VERSION) != nullptr; }

// Records what the render thread does; ends the program after `frames` updates, or throws.
class RecordingWindow : public GLWindow {
public:
    explicit RecordingWindow(int frames) : GLWindow(false), frames_(frames) {}

    void init() override {
        ++inits;
        renderThread = std::this_thread::get_id();
        initCurrent = contextCurrent();
        initEnd = platform::counterValue();
        if (throwInInit) throw SimpleError("init failed!");
    }
    void update(double dt) override {
        EXPECT_EQ(std::this_thread::get_id(), renderThread);
        EXPECT_EQ(shutdowns, 0);
        times.push_back(dt);
        glClear(GL_COLOR_BUFFER_BIT);
        if (static_cast<int>(times.size()) == throwAtFrame) throw std::runtime_error("frame failed");
        if (static_cast<int>(times.size()) >= frames_) running = false;
    }
    void shutdown() override {
        ++shutdowns;
        EXPECT_EQ(std::this_thread::get_id(), renderThread);
        shutdownCurrent = contextCurrent();
        windowDuringShutdown = hwnd != nullptr;
    }

    int inits = 0, shutdowns = 0;
    bool initCurrent = false, shutdownCurrent = false, windowDuringShutdown = false;
    bool throwInInit = false;
    int throwAtFrame = -1;
    std::thread::id renderThread;
    std::int64_t initEnd = 0;
    std::vector<double> times;

private:
    int frames_;
};

}  // namespace

TEST(GLWindow, RendersFramesBetweenInitAndShutdownOnOneThreadWithTheContextCurrent) {
    const std::int64_t beforeConstruction = platform::counterValue();
    RecordingWindow window(30);
    const std::int64_t constructed = platform::counterValue();
    window.run();
    const std::int64_t ended = platform::counterValue();

    EXPECT_EQ(window.inits, 1);
    EXPECT_EQ(window.shutdowns, 1);
    EXPECT_NE(window.renderThread, std::this_thread::get_id());
    EXPECT_TRUE(window.initCurrent);
    EXPECT_TRUE(window.shutdownCurrent);
    EXPECT_TRUE(window.windowDuringShutdown) << "the window went before the render thread";
    EXPECT_EQ(window.hwnd, nullptr);
    EXPECT_EQ(window.hglrc, nullptr);
    EXPECT_FALSE(window.thread.joinable());
    EXPECT_TRUE(glReady);

    ASSERT_GE(window.times.size(), 30u);
    for (double dt : window.times) EXPECT_GT(dt, oneSixtieth);
    // The first frame's time runs from the window object's construction, across set-up and init.
    EXPECT_GE(window.times[0], seconds(constructed, window.initEnd));
    double sum = 0.0;
    for (double dt : window.times) sum += dt;
    EXPECT_LE(sum, seconds(beforeConstruction, ended) + 1e-9);
}

TEST(GLWindow, WaitingForTheNextFrameLeavesTheProcessorMostlyIdle) {
    // Without vertical sync the wait is all there is between frames; spinning through it would
    // keep one core busy for the whole run, whatever else the machine does.
    RecordingWindow window(40);
    const std::clock_t cpuBefore = std::clock();
    const std::int64_t before = platform::counterValue();
    window.run();
    const double wall = seconds(before, platform::counterValue());
    const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_LT(cpu / wall, 0.5) << cpu << " s of processor time in " << wall << " s";
}

TEST(GLWindow, AFailureInInitEndsTheProgramWithoutShutdownOrFrames) {
    RecordingWindow window(1000);
    window.throwInInit = true;
    window.run();
    EXPECT_EQ(window.inits, 1);
    EXPECT_TRUE(window.times.empty());
    EXPECT_EQ(window.shutdowns, 0);
    EXPECT_FALSE(window.running);
    EXPECT_FALSE(window.rendering);
    EXPECT_EQ(window.hwnd, nullptr);
}

TEST(GLWindow, AFailureInAFrameShutsDownAndReleasesTheContext) {
    RecordingWindow window(1000);
    window.throwAtFrame = 3;
    window.run();
    EXPECT_EQ(window.times.size(), 3u);
    EXPECT_EQ(window.shutdowns, 1);
    EXPECT_TRUE(window.shutdownCurrent);
    EXPECT_EQ(window.hglrc, nullptr);
    EXPECT_FALSE(window.running);
    EXPECT_EQ(window.hwnd, nullptr);
}

namespace {

// Counts keys and checks that none arrives during a frame step or off the render thread.
class RecordingScene final : public Scene {
public:
    bool update(double) override {
        inUpdate = true;
        ++updates;
        inUpdate = false;
        return true;
    }
    void initGL() override {}
    void releaseGL() override {}
    void onKey(int key) override {
        EXPECT_FALSE(inUpdate);
        EXPECT_EQ(std::this_thread::get_id(), thread);
        keys.push_back(key);
        delivered = static_cast<int>(keys.size());
    }

    std::thread::id thread;
    bool inUpdate = false;
    int updates = 0;
    std::vector<int> keys;
    std::atomic<int> delivered{0};
};

// The reader application with its scene swapped for the recording one after init.
class ReaderWithRecordingScene : public ZarvikReaderFirst {
public:
    ReaderWithRecordingScene() : ZarvikReaderFirst(false, "") {}
    void init() override {
        ZarvikReaderFirst::init();
        scene->releaseGL();
        delete scene;
        recording = new RecordingScene;
        recording->thread = std::this_thread::get_id();
        scene = recording;
        ready = true;
    }
    void shutdown() override {
        keysAtShutdown = recording->keys;
        ZarvikReaderFirst::shutdown();
        sceneAfterShutdown = scene;
    }

    RecordingScene* recording = nullptr;
    std::atomic<bool> ready{false};
    std::vector<int> keysAtShutdown;
    Scene* sceneAfterShutdown = reinterpret_cast<Scene*>(1);
};

}  // namespace

TEST(ZarvikReaderFirst, KeysReachTheSceneInOrderOnTheRenderThreadBetweenFrames) {
    ReaderWithRecordingScene reader;
    constexpr int count = 300;  // more than the queue holds, so it must be drained as it fills
    std::thread keyboard([&] {
        while (!reader.ready) platform::sleepMs(1);
        for (int key = 0; key < count; ++key) {
            // Keep the backlog well under the queue's size, as a user's typing does.
            while (key - reader.recording->delivered >= 64) platform::sleepMs(1);
            reader.onKey(key);
        }
        while (reader.recording->delivered < count) platform::sleepMs(1);
        reader.running = false;
    });
    reader.run();
    keyboard.join();
    ASSERT_EQ(reader.keysAtShutdown.size(), static_cast<std::size_t>(count));
    for (int key = 0; key < count; ++key) ASSERT_EQ(reader.keysAtShutdown[key], key);
    EXPECT_EQ(reader.sceneAfterShutdown, nullptr);
}
