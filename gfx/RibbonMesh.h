// A flat band of one colour, straight along y = 0 and waving along its top edge, whose wave is
// rewritten in its GPU buffer once per frame.
#pragma once

#include "gfx/Mesh.h"

namespace gfx {

class RibbonMesh : public Mesh {
public:
    // Columns `step` apart from -length/2 to length/2; each column is a top record (y = height)
    // and then a bottom record (y = 0), all of `color`.
    RibbonMesh(int length, float step, float height, float amplitude, Color4 color);

    // Between bind and draw: rewrites the top records' y for `phase` through a write-only
    // mapping and leaves the buffer bound. Writes nothing when the mapping fails.
    virtual void update(float phase);

    float height;     // rest y of the waving edge
    float amplitude;  // the edge swings amplitude / 2 either way

private:
    std::vector<PositionColorRecord> shadow_;  // the records, where the GL cannot map the buffer
};

}  // namespace gfx
