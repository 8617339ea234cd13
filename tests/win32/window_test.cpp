// The window procedure's table, the window's styles and size, and the pixel format, on a real
// window (Wine with an X server).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GLContext.h"
#include "platform/Window.h"
#include "platform/win32/Win32.h"

namespace {

// Drives real platform windows and checks what the system reports about them and which events
// reach a handler. The fixture registers the window class first; a test then creates a window,
// attaches the recorder and reads styles, sizes and events back through Win32. Messages go in by
// SendMessageA, which returns once the window procedure has run, or by PostMessageA, which leaves
// them queued until pump() or pumpOneEvent() takes them.
constexpr char className[] = "Zarvik Reader";

// Keeps a copy of each event in arrival order, so tests can check both the count and the sequence.
struct Recorder final : platform::WindowHandler {
    bool onWindowEvent(const platform::WindowEvent& event) override {
        events.push_back(event);
        return answer;
    }
    std::vector<platform::WindowEvent> events;
    // True reports events as handled. The close test sets it to false to let WM_CLOSE reach the
    // default handling.
    bool answer = true;
};

class WindowTest : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test runs without its class.
    void SetUp() override { ASSERT_TRUE(platform::registerWindowClass(className)); }
    // The window goes before the class, because Windows refuses to unregister a class that still
    // has windows. Tests that dispose of the window themselves must set the pointer to null, or it
    // would be destroyed twice.
    void TearDown() override {
        if (window != nullptr) platform::destroyWindow(window);
        platform::unregisterWindowClass(className);
    }

    // The handler is attached only after creation, so messages sent while the window is being
    // created are not recorded.
    void open(bool fullscreen) {
        window = platform::createWindow(className, 720, 480, fullscreen);
        ASSERT_NE(window, nullptr);
        platform::setWindowHandler(window, &recorder);
        platform::showWindow(window);
    }
    HWND hwnd() const { return window->hwnd; }
    // Delivers everything queued for the window, as the main loop would over several turns.
    void pump() {
        // Stops at the first call that finds nothing; the limit of 100 keeps a window that is sent
        // messages without end from hanging the test.
        for (int i = 0; i < 100 && platform::pumpOneEvent(window); ++i) {
        }
    }

    platform::Window* window = nullptr;
    Recorder recorder;
};

TEST_F(WindowTest, WindowedFrameHasTheClientAreaAndTheFixedStyles) {
    open(false);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd(), &client));
    // The size given to createWindow is that of the client area; the frame and caption come on top
    // of it.
    EXPECT_EQ(client.right - client.left, 720);
    EXPECT_EQ(client.bottom - client.top, 480);
    // WS_VISIBLE is masked out because open() has already shown the window.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE)) & ~WS_VISIBLE, 0x06CA0000u);
    // Only the bits in the mask are required; other extended styles are ignored.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_EXSTYLE)) & 0x00040100u, 0x00040100u);
    char title[64] = {};
    GetWindowTextA(hwnd(), title, sizeof title);
    EXPECT_STREQ(title, "Zarvik Reader");
    // The class sets no icon: the program's icon is the file's.
    EXPECT_EQ(GetClassLongPtrA(hwnd(), GCLP_HICON), 0);
    EXPECT_EQ(GetClassLongPtrA(hwnd(), GCL_STYLE) & (CS_OWNDC | CS_HREDRAW | CS_VREDRAW),
              static_cast<ULONG_PTR>(CS_OWNDC | CS_HREDRAW | CS_VREDRAW));
}

TEST_F(WindowTest, FullScreenWindowIsABorderlessPopupAtTheOrigin) {
    open(true);
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(hwnd(), &outer));
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    // With left and top at 0, the exclusive right and bottom edges equal the width and height.
    EXPECT_EQ(outer.right, 720);
    EXPECT_EQ(outer.bottom, 480);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE)) & ~WS_VISIBLE, 0x86000000u);
}

// Desktop full screen covers the monitor with the popup style (the mode stays the user's) and
// gives back the frame, the place and the size, the resize events saying each size; made before
// the window shows (--fullscreen=desktop), it leaves the window hidden as it was.
TEST_F(WindowTest, DesktopFullScreenCoversTheMonitorAndGivesTheWindowBack) {
    MONITORINFO monitor{};
    // GetMonitorInfoA fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof monitor;
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        // Created here and not through open(), which would also show the window in the hidden
        // pass.
        window = platform::createWindow(className, 720, 480, false);
        ASSERT_NE(window, nullptr);
        platform::setWindowHandler(window, &recorder);
        if (shown) platform::showWindow(window);
        ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
        RECT before{}, covering{}, after{};
        ASSERT_TRUE(GetWindowRect(hwnd(), &before));
        const LONG styleBefore = GetWindowLongA(hwnd(), GWL_STYLE);
        // Cleared so that the events checked below can only come from the full-screen switch.
        recorder.events.clear();

        ASSERT_TRUE(platform::setDesktopFullscreen(window, true));
        ASSERT_TRUE(GetWindowRect(hwnd(), &covering));
        EXPECT_TRUE(EqualRect(&covering, &monitor.rcMonitor));
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd(), GWL_STYLE)) & ~WS_VISIBLE, 0x86000000u);
        EXPECT_EQ(IsWindowVisible(hwnd()) != FALSE, shown);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back().type, platform::WindowEvent::Resized);
        // Taken as a difference because a monitor beside the primary one does not start at 0.
        EXPECT_EQ(recorder.events.back().x, monitor.rcMonitor.right - monitor.rcMonitor.left);
        EXPECT_EQ(recorder.events.back().y, monitor.rcMonitor.bottom - monitor.rcMonitor.top);
        EXPECT_TRUE(platform::setDesktopFullscreen(window, true));  // once on, on

        ASSERT_TRUE(platform::setDesktopFullscreen(window, false));
        ASSERT_TRUE(GetWindowRect(hwnd(), &after));
        EXPECT_TRUE(EqualRect(&after, &before));
        // The whole style is compared, WS_VISIBLE included, so a hidden window must also come back
        // hidden.
        EXPECT_EQ(GetWindowLongA(hwnd(), GWL_STYLE), styleBefore);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.back().type, platform::WindowEvent::Resized);
        EXPECT_EQ(recorder.events.back().x, 720);
        EXPECT_EQ(recorder.events.back().y, 480);
        platform::destroyWindow(window);
        // Keeps TearDown from destroying the last pass's window a second time.
        window = nullptr;
    }
}

TEST_F(WindowTest, KeysAndSystemKeysArriveAsKeyDownAndGoOnToTheDefault) {
    open(false);
    PostMessageA(hwnd(), WM_KEYDOWN, VK_UP, 1);
    PostMessageA(hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(hwnd(), WM_SYSKEYDOWN, VK_F10, 1);
    // Alt+F4: the default handling turns it into a close request.
    PostMessageA(hwnd(), WM_SYSKEYDOWN, VK_F4, 1 | KF_ALTDOWN << 16);
    pump();
    // Four key events and the close that Alt+F4 leads to; the assertion also guards the indexing
    // below.
    ASSERT_GE(recorder.events.size(), 5u);
    const int keys[] = {VK_UP, VK_ESCAPE, VK_F10, VK_F4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.events[i].type, platform::WindowEvent::KeyDown) << i;
        EXPECT_EQ(recorder.events[i].key, keys[i]) << i;
    }
    // The recorder answered true to the keys, yet the close still came: a handled key goes on to
    // the default handling as well.
    EXPECT_EQ(recorder.events[4].type, platform::WindowEvent::Close);
    EXPECT_TRUE(IsWindow(hwnd()));  // the handled close leaves the window
}

TEST_F(WindowTest, WheelGivesOneEventWithTheSignedDistance) {
    open(false);
    for (short distance : {120, -120, 0, 360}) {
        recorder.events.clear();
        // The distance travels in the high word of wParam. As a WORD, -120 is 0xFF88, or 65416, so
        // the receiver must read it back as a signed 16-bit value. A distance of 360 still makes
        // one event, not three.
        SendMessageA(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(distance)), 0);
        ASSERT_EQ(recorder.events.size(), 1u) << distance;
        EXPECT_EQ(recorder.events[0].type, platform::WindowEvent::Wheel);
        EXPECT_EQ(recorder.events[0].wheel, distance);
    }
}

TEST_F(WindowTest, ScreenSaverAndMonitorPowerAreRefusedOnlyWhenHandled) {
    open(false);
    // The recorder answers true, so the request must stop at the handler and return 0.
    EXPECT_EQ(SendMessageA(hwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SendMessageA(hwnd(), WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].type, platform::WindowEvent::ScreenSaver);
    EXPECT_EQ(recorder.events[1].type, platform::WindowEvent::ScreenSaver);
    // Other system commands are no screen-saver request.
    recorder.events.clear();
    SendMessageA(hwnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WindowTest, CloseIsKeptWhenHandledAndDestroysOtherwise) {
    open(false);
    EXPECT_EQ(SendMessageA(hwnd(), WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd()));
    recorder.answer = false;
    // Unhandled, WM_CLOSE reaches the default handling, which destroys the window before
    // SendMessageA returns.
    SendMessageA(hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd()));
    ASSERT_EQ(recorder.events.size(), 2u);
    delete window;  // the record only; the system window is gone
    window = nullptr;
}

TEST_F(WindowTest, WithoutAHandlerEverythingTakesTheDefaultPath) {
    open(false);
    // Detaches the recorder that open() attached; the key below must then leave no event.
    platform::setWindowHandler(window, nullptr);
    PostMessageA(hwnd(), WM_KEYDOWN, VK_UP, 1);
    pump();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(GetWindowLongPtrA(hwnd(), GWLP_USERDATA), 0);
}

TEST_F(WindowTest, PumpTakesOneMessageOfThisWindowOnly) {
    open(false);
    // Empties the queue of what creating and showing the window left, so the counts below cover
    // only the messages posted here.
    pump();
    recorder.events.clear();
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);  // addressed to no window
    PostMessageA(hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(hwnd(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_TRUE(platform::pumpOneEvent(window));
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_TRUE(platform::pumpOneEvent(window));
    // False although the thread message is still waiting: only this window's messages count.
    EXPECT_FALSE(platform::pumpOneEvent(window));
    EXPECT_EQ(recorder.events.size(), 2u);
    MSG left{};
    // A window handle of -1 makes PeekMessageA look only at messages that belong to no window.
    // Removing the message keeps it from the tests that follow.
    EXPECT_TRUE(PeekMessageA(&left, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));  // still queued
    EXPECT_EQ(left.message, static_cast<UINT>(WM_USER));
}

TEST_F(WindowTest, PixelFormatIsDoubleBufferedRgbaWithDepthAndAContextWithSwapControl) {
    open(false);
    // The format has to be set before the context is created, since WGL builds a context for the
    // device context's current pixel format.
    ASSERT_TRUE(platform::setPixelFormat(window));
    const HDC dc = static_cast<HDC>(platform::getDeviceContext(window));
    PIXELFORMATDESCRIPTOR format{};
    ASSERT_NE(DescribePixelFormat(dc, GetPixelFormat(dc), sizeof format, &format), 0);
    EXPECT_NE(format.dwFlags & PFD_DOUBLEBUFFER, 0u);
    EXPECT_NE(format.dwFlags & PFD_SUPPORT_OPENGL, 0u);
    EXPECT_EQ(format.iPixelType, PFD_TYPE_RGBA);
    EXPECT_GE(format.cColorBits, 24);
    EXPECT_GE(format.cDepthBits, 16);

    const platform::GLContextHandle context = platform::createGLContext(window);
    ASSERT_NE(context, nullptr);
    // Extension entry points can be looked up only while a context is current, so this precedes
    // the swap control and glProcAddress checks.
    ASSERT_TRUE(platform::makeCurrent(window, context));
    EXPECT_TRUE(platform::enableSwapControl(window));
    EXPECT_NE(platform::glProcAddress("glGenBuffersARB"), nullptr);
    EXPECT_NE(platform::glProcAddress("glEnable"), nullptr);  // GL 1.1, from the system library
    EXPECT_EQ(platform::glProcAddress("glNoSuchEntryPointZRV"), nullptr);
    platform::swapBuffers(window);
    // The context is released before it is deleted, and the check below confirms that none is
    // current.
    EXPECT_TRUE(platform::releaseCurrent());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(platform::deleteGLContext(context));
    EXPECT_TRUE(platform::releaseDeviceContext(window, platform::getDeviceContext(window)));
}

}  // namespace
