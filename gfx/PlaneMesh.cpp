// The plane's four corners.
#include "gfx/PlaneMesh.h"

#include "platform/GLContext.h"

namespace gfx {

PlaneMesh::PlaneMesh(float width, float height, float repeat)
    : Mesh(platform::glFeatures().quadsFromBuffers ? GL_QUADS : GL_TRIANGLE_STRIP, PositionTexCoord) {
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    const PositionTexCoordRecord records[4] = {
        {-w, -h, 0, 0, 0},
        {w, -h, 0, repeat, 0},
        {w, h, 0, repeat, repeat},
        {-w, h, 0, 0, repeat},
    };
    if (mode == GL_TRIANGLE_STRIP) {
        // Corners 0, 1, 3, 2 strip into the triangles (0, 1, 3) and (1, 2, 3), the two a driver
        // makes of the quad, turning the same way.
        const PositionTexCoordRecord strip[4] = {records[0], records[1], records[3], records[2]};
        vertexBuffer = std::make_unique<VertexBuffer>(4, strip, GL_STATIC_DRAW_ARB);
        return;
    }
    vertexBuffer = std::make_unique<VertexBuffer>(4, records, GL_STATIC_DRAW_ARB);
}

}  // namespace gfx
