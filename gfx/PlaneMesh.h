// A textured rectangle centred on its origin: the checkered backdrop and the overlay sprites.
#pragma once

#include "gfx/Mesh.h"

namespace gfx {

class PlaneMesh : public Mesh {
public:
    // Extents along x and y in model units; texture coordinates run 0..repeat on both axes,
    // t = 0 along the edge y = -height / 2. Counter-clockwise seen from +z.
    PlaneMesh(float width, float height, float repeat);
};

}  // namespace gfx
