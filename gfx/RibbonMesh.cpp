// The ribbon's columns and its travelling wave.
#include "gfx/RibbonMesh.h"

#include <cmath>
#include <vector>

#include "gfx/TunedPi.h"

namespace gfx {

RibbonMesh::RibbonMesh(int length, float step, float height, float amplitude, Color4 color)
    : Mesh(GL_TRIANGLE_STRIP, PositionColor), height(height), amplitude(amplitude) {
    const float half = static_cast<float>(length) * 0.5f;
    std::vector<PositionColorRecord> records;
    for (float x = -half; x <= half;) {
        records.push_back({x, height, 0, color});
        records.push_back({x, 0, 0, color});
        const float next = x + step;
        // A step that does not move x (zero, negative, or lost in rounding) would never end.
        if (!(next > x)) break;
        x = next;
    }
    vertexBuffer = std::make_unique<VertexBuffer>(static_cast<int>(records.size()), records.data(),
                                                  GL_DYNAMIC_DRAW_ARB);
}

void RibbonMesh::update(float phase) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer->id);
    auto* records = static_cast<PositionColorRecord*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB));
    if (records == nullptr) return;
    for (int i = 0; i < vertexBuffer->count; i += 2) {
        const float a = static_cast<float>((static_cast<double>(phase + phase) + i) * double(tunedPi) / 180.0);
        const float s = static_cast<float>(std::sin(static_cast<double>(a)));
        const float c = static_cast<float>(std::cos(static_cast<double>(a)));
        records[i].y = s * c * amplitude + height;
    }
    glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
}

}  // namespace gfx
