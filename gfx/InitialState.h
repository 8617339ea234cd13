// The GL state the render thread sets once its context is current, before the scene's first
// pass; the GL tests start from it too.
#pragma once

namespace gfx {

void setInitialState();

}  // namespace gfx
