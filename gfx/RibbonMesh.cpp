// The ribbon's columns and its travelling wave.
#include "gfx/RibbonMesh.h"

#include <vector>

#include "gfx/RibbonWave.h"
#include "platform/GLContext.h"

namespace gfx {

// Each column pushes its top record before its bottom one, so even indices are the waving edge and
// odd ones the straight edge; update relies on that order.
RibbonMesh::RibbonMesh(int length, float step, float height, float amplitude, Color4 color)
    : Mesh(GL_TRIANGLE_STRIP, PositionColor), height(height), amplitude(amplitude) {
    std::vector<PositionColorRecord> records;
    for (float x : ribbonColumns(length, step)) {
        records.push_back({x, height, 0, color});
        records.push_back({x, 0, 0, color});
    }
    vertexBuffer =
        std::make_unique<VertexBuffer>(static_cast<int>(records.size()), records.data(), GL_DYNAMIC_DRAW_ARB);
    // The records are moved out only after the buffer has been filled from them.
    if (!platform::glFeatures().bufferMapping) shadow_ = std::move(records);
}

void RibbonMesh::update(float phase) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer->id);
    rewrite(shadow_, [&](PositionColorRecord* records) {
        // Stepping by two skips the bottom records. The index enters the angle as degrees, so
        // neighbouring columns lie two degrees apart.
        for (int i = 0; i < vertexBuffer->count; i += 2) records[i].y = ribbonTop(phase, i, amplitude, height);
    });
}

}  // namespace gfx
