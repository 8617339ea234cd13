// The plane's four corners.
#include "gfx/PlaneMesh.h"

namespace gfx {

PlaneMesh::PlaneMesh(float width, float height, float repeat) : Mesh(GL_QUADS, PositionTexCoord) {
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    const PositionTexCoordRecord records[4] = {
        {-w, -h, 0, 0, 0},
        {w, -h, 0, repeat, 0},
        {w, h, 0, repeat, repeat},
        {-w, h, 0, 0, repeat},
    };
    vertexBuffer = std::make_unique<VertexBuffer>(4, records, GL_STATIC_DRAW_ARB);
}

}  // namespace gfx
