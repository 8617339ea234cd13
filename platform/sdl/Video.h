// What the SDL backend's files share: the video subsystem's lifetime and the window record.
#pragma once

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace platform {

class WindowHandler;

class Window {
public:
    SDL_Window* sdl = nullptr;
    WindowHandler* handler = nullptr;
    bool dropTaken = false;  // the drop under way has delivered its first file
    // Desktop full screen laid out by hand (no window manager): on, and the window it left.
    bool covering = false;
    SDL_Rect windowed{};
};

// Reference-counted SDL video start-up; false when no display can be reached.
bool acquireVideo();
void releaseVideo();

// Losing the display (DisplayLoss.cpp): once installed, a lost X connection, an error about the
// watched window or its destruction by another client silences the audio and ends the process
// with status 0, from whichever thread notices. A forked box child ends itself with 1 instead.
void guardDisplayConnection();
// The connection SDL's video holds open is watched for the server's hang-up from when it opens
// until just before it closes.
void watchDisplayConnection();
void stopWatchingDisplayConnection();
void watchWindowLoss(SDL_Window* window);  // null watches none
void windowDestroyedByOthers(unsigned long window);

// Held while the main thread reads the X server's events, and by a box's fork: a child forked
// while another thread is inside Xlib would find that thread's locks taken for good.
std::mutex& eventPumpLock();

// Every audio device plays silence from now on (Audio.cpp); safe from any thread at any time.
void silenceAudio();

}  // namespace platform
