// What the reader scene needs of the window that shows it: the picture's size, and the desktop
// requests the window's thread serves. The application's window is one; a test may be another.
#pragma once

#include <cstdint>

#include "scene/DesktopRequests.h"

struct SceneHost {
    std::int32_t width = 720;  // client area and full-screen mode, pixels; never changes once shown
    std::int32_t height = 480;
    DesktopRequests requests;  // the scene's asks of the desktop
};
