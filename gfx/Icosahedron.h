// The translucent two-coloured ball: an octahedron with each face split in four and the edge
// midpoints pushed out to the unit sphere, drawn in two blended passes.
#pragma once

#include <vector>

#include "gfx/Mesh.h"

namespace gfx {

class Icosahedron : public Mesh {
public:
    // `first` colours the odd faces, `second` the even ones.
    Icosahedron(Color4 first, Color4 second);

    // Near side, then far side over it, without depth testing. Leaves depth testing on,
    // blending off, (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) and GL_BACK culled.
    void draw() override;

private:
    // Where the GL has no fixed-function lighting, the buffer holds positions and colours that
    // each draw lights on the CPU from these records, under the modelview in force.
    std::vector<PositionNormalColorRecord> unlit_;
    std::vector<PositionColorRecord> lit_;
    void lightOnCpu();
};

}  // namespace gfx
