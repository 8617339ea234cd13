// The 720 x 480 picture enlarged by a whole factor with sharp pixels, centred on black in a
// window of any size: where it goes, and the frame's drawing around the scene when it is not
// simply the window itself.
#pragma once

#include <atomic>

constexpr int minScale = 1, maxScale = 8;

struct PictureFit {
    int scale = 1;
    int x = 0, y = 0;  // the picture's top-left corner in the window, pixels (negative: cut off)
    bool operator==(const PictureFit&) const = default;
};

// The largest whole scale (1 to 8) at which the picture fits the window, centred.
PictureFit fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// The window's client size as the main thread last saw it; the render thread reads it each frame.
struct WindowSize {
    std::atomic<int> width{0}, height{0};
};

// Render thread. begin: the scene is about to draw its picture (into the lower-left corner of
// the back buffer when zoomed). end: the picture is copied out and drawn enlarged over black.
// Does nothing at all while the window is the picture's own size.
class ZoomPresenter {
public:
    void begin(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
    void end();
    void release();  // the context is current

private:
    bool active_ = false;
    PictureFit fit_;
    int windowWidth_ = 0, windowHeight_ = 0, pictureWidth_ = 0, pictureHeight_ = 0;
    unsigned texture_ = 0;
    int textureWidth_ = 0, textureHeight_ = 0;
};
