// What the reader scene needs of the window that shows it: the picture's size, and the desktop
// requests the window's thread serves. The application's window is one; a test may be another.
#pragma once

#include <cstdint>

#include "scene/DesktopRequests.h"

struct SceneHost {
    // The picture, pixels: the window's client area at scale 1 and the full-screen mode; fixed.
    // A window enlarged or over the desktop shows it scaled (its own size is the window's).
    std::int32_t width = 720;
    std::int32_t height = 480;
    DesktopRequests requests;  // the scene's asks of the desktop
};
