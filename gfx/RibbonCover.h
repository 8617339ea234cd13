// The pixels of a RibbonMesh in far fewer, larger triangles: one rectangle from the straight
// edge up to a seam below the lowest the wave reaches, and a strip from the seam to the waving
// edge through the ribbon's own top vertices. The seam lies on a whole unit, which the scene's
// pixel projection puts between pixel centres, so every centre is covered exactly as by the
// ribbon; software rasterizers fill a few large triangles far faster than a hundred slivers.
#pragma once

#include "gfx/Mesh.h"

namespace gfx {

class RibbonCover : public Mesh {
public:
    // The arguments of the ribbon it stands in for.
    RibbonCover(int length, float step, float height, float amplitude, Color4 color);

    // Whether the wave stays above a seam at y >= 1; otherwise the cover draws nothing and the
    // ribbon itself is to be drawn.
    bool usable() const { return seam >= 1; }
    // Between bind and draw: the waving edge for `phase`, as RibbonMesh::update writes it.
    void update(float phase);
    void draw() override;

    float height, amplitude;
    Color4 color;
    float seam;  // y of the rectangle's top edge, a whole number

private:
    std::vector<PositionColorRecord> shadow_;  // the records, where the GL cannot map the buffer
};

}  // namespace gfx
