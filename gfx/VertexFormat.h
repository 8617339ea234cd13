// The interleaved vertex layouts of the meshes and the records built in them.
#pragma once

#include <cstddef>

namespace gfx {

// Every component a 32-bit float; records packed back to back, so stride = record size.
enum VertexFormat : int {
    PositionTexCoord = 0,         // 20: xyz, st
    PositionNormal = 1,           // 24: xyz, normal
    PositionNormalColor = 2,      // 40: xyz, normal, rgba
    Position2DColorTexCoord = 3,  // 32: xy, rgba, st
    PositionColor = 4,            // 28: xyz, rgba
    PositionColorTexCoord = 5,    // 36: xyz, rgba, st
};

// An RGBA colour, each channel 0..1.
struct Color4 {
    float r, g, b, a;
};

// The records of the three layouts the mesh kinds use.
struct PositionTexCoordRecord {
    float x, y, z;
    float s, t;
};
struct PositionNormalColorRecord {
    float x, y, z;
    float nx, ny, nz;
    Color4 color;
};
struct PositionColorRecord {
    float x, y, z;
    Color4 color;
};

static_assert(sizeof(PositionTexCoordRecord) == 20 && offsetof(PositionTexCoordRecord, s) == 12);
static_assert(sizeof(PositionNormalColorRecord) == 40 && offsetof(PositionNormalColorRecord, color) == 24);
static_assert(sizeof(PositionColorRecord) == 28 && offsetof(PositionColorRecord, color) == 12);

}  // namespace gfx
