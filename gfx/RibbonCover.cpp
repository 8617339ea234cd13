// The cover's rectangle and edge strip, and the edge's wave.
#include "gfx/RibbonCover.h"

#include <cmath>
#include <vector>

#include "gfx/RibbonWave.h"
#include "platform/GLContext.h"

namespace gfx {

namespace {
constexpr int rectangleRecords = 4;
}

RibbonCover::RibbonCover(int length, float step, float height, float amplitude, Color4 color)
    : Mesh(GL_TRIANGLE_STRIP, PositionColor), height(height), amplitude(amplitude), color(color),
      // |sin a cos a| is at most a half; a further unit keeps the seam clear of rounding.
      seam(std::floor(height - std::fabs(amplitude) * 0.5f - 1.0f)) {
    const std::vector<float> columns = ribbonColumns(length, step);
    std::vector<PositionColorRecord> records;
    // Each pair top first, as the ribbon's columns, so every triangle turns the same way.
    const float first = columns.front(), last = columns.back();
    records.push_back({first, seam, 0, color});
    records.push_back({first, 0, 0, color});
    records.push_back({last, seam, 0, color});
    records.push_back({last, 0, 0, color});
    for (float x : columns) {
        records.push_back({x, height, 0, color});
        records.push_back({x, seam, 0, color});
    }
    vertexBuffer =
        std::make_unique<VertexBuffer>(static_cast<int>(records.size()), records.data(), GL_DYNAMIC_DRAW_ARB);
    if (!platform::glFeatures().bufferMapping) shadow_ = std::move(records);
}

void RibbonCover::update(float phase) {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer->id);
    rewrite(shadow_, [&](PositionColorRecord* records) {
        // Edge record 2 k stands for the ribbon's top record 2 k.
        for (int i = 0; i + rectangleRecords < vertexBuffer->count; i += 2)
            records[rectangleRecords + i].y = ribbonTop(phase, i, amplitude, height);
    });
}

void RibbonCover::draw() {
    if (!usable()) return;
    glDrawArrays(GL_TRIANGLE_STRIP, 0, rectangleRecords);
    glDrawArrays(GL_TRIANGLE_STRIP, rectangleRecords, vertexBuffer->count - rectangleRecords);
}

}  // namespace gfx
