// The window and render-thread base of the application: the window, its message loop on the
// main thread, and the render thread that owns the GL context.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "app/FrameClock.h"
#include "app/UserInput.h"
#include "app/Zoom.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "scene/SceneHost.h"

// Raised once by the render thread when its GL set-up is complete, never lowered. Until then
// the window acts on no event.
extern std::atomic<bool> glReady;

// The picture's size and the desktop requests are what the scene sees of it.
class GLWindow : public SceneHost {
public:
    explicit GLWindow(bool fullscreen);
    virtual ~GLWindow();
    // Render thread: once when set-up is complete, once before the context goes, every frame.
    virtual void init() {}
    virtual void shutdown() {}
    virtual void update(double dt) { (void)dt; }
    // One key event (Windows virtual-key code), on the main thread.
    virtual void onKey(int key) { (void)key; }
    // One left-button or pointer event over the client area, on the main thread.
    virtual void onMouse(const MouseInput& input) { (void)input; }

    // Main thread: opens the window, runs the render thread and the message loop; returns when
    // the program is over, with the window destroyed and the display mode put back.
    void run();

    // Where there are no threads (a page): opens the window and sets the context up on the
    // calling thread, whose caller then runs frameByCaller once for every frame the browser offers,
    // with the seconds measured since the last. Events reach the window between frames, from the
    // browser. A page cannot close itself: a request to end (Escape) only lowers `running`.
    void openForCaller();
    void frameByCaller(double dt);

    // Render thread (the thread body in RenderThread.cpp calls them).
    void setupContext();
    void releaseContext();
    // Render thread: the latest file dropped onto the window since the last call, if any. Drops
    // are kept from the moment the window shows, before set-up is complete too.
    bool takeDroppedPath(std::string& path);

    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    FrameClock clock;
    platform::Window* hwnd = nullptr;
    std::thread thread;
    void* hdc = nullptr;
    platform::GLContextHandle hglrc = nullptr;
    const char* title = "Zarvik Reader";  // also the window class name
    std::atomic<bool> rendering{false};   // the render thread's frame loop runs while set
    std::atomic<bool> running{false};     // the message loop runs while set
    std::atomic<bool> failed{false};      // the render thread ended on a fatal error (after its box)
    bool fullscreen;                      // asked for; once run has begun: really switched
    // --scale N: the window opens N times the picture's size and may be resized; 0 when not given
    // (the fixed 720 x 480 window). Set before run.
    int startScale = 0;
    // --fullscreen=desktop: the window covers the desktop from the start, as F11 makes it. Set
    // before run; not with `fullscreen`.
    bool startDesktop = false;
    WindowSize windowSize;  // the client area, from the main thread's resize events

private:
    // The window procedure: events reach the object through it once the window is shown.
    class Procedure final : public platform::WindowHandler {
    public:
        explicit Procedure(GLWindow& owner) : owner_(owner) {}
        bool onWindowEvent(const platform::WindowEvent& event) override { return owner_.handleEvent(event); }

    private:
        GLWindow& owner_;
    };

    void createWindow();
    void stopRenderThread();
    bool handleEvent(const platform::WindowEvent& event);
    // Main thread, once a turn: the clipboard, the opener and the pointer as the scene asked.
    void serveRequests();

    Procedure procedure_{*this};
    // A close request that came before glReady; main thread only. Acted on once set-up is
    // complete, since the default handling would leave the program running without a window.
    bool closePending_ = false;
    bool handShown_ = false;  // main thread: the pointer shape last set
    bool desktop_ = false;    // main thread: the window covers the desktop (F11)
    // F11: the window to desktop full screen and back; the picture follows the size as ever.
    void toggleDesktop();
    // Ctrl+Plus, Ctrl+Minus, Ctrl+0: true when the key was one of them.
    bool zoomKey(const platform::WindowEvent& event);
    // Main thread: a point of the window in the picture's pixels.
    void toPicture(float& x, float& y) const;
    // Handed from the main thread to the render thread whole; a newer drop replaces an older one.
    std::atomic<std::string*> droppedPath_{nullptr};
};

// The render thread's body; returns 0 in every case.
int renderThreadMain(GLWindow* window);
