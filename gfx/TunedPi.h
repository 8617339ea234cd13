// The show's degrees-to-radians factor: 3.14 stands in for pi, as a float, because the motion
// was tuned with it. Every angle of the scene and its meshes goes through this one value.
#pragma once

namespace gfx {

constexpr float tunedPi = 3.14f;

}  // namespace gfx
