// Many lines of the bitmap font in one draw. Each glyph's corners are put in clip space on the
// CPU with the very float operations the driver applies to the font's display list under the
// line's translation, so the pixels are exactly those of drawText line by line, without the
// driver's draw and matrix change per glyph.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "gfx/BitmapFont.h"
#include "gfx/BufferARB.h"

namespace gfx {

class TextBatch {
public:
    static constexpr int capacity = 8192;  // glyphs per draw; a fuller frame takes further draws

    explicit TextBatch(const BitmapFont& font);
    TextBatch(const TextBatch&) = delete;
    TextBatch& operator=(const TextBatch&) = delete;

    // Takes the projection in force; the lines added until end are drawn under it. The caller
    // has bound the atlas and set blending as drawText expects; the matrix mode is the modelview.
    // Glyphs wholly left of `depthSetLeftOf` (in the modelview's units, x) are drawn without the
    // depth test: the caller vouches that every pixel there already holds the depth a glyph
    // writes and passes its test. Blending adds the glyphs, so the order they come in is free.
    void begin(float depthSetLeftOf = -1e30f);
    // What drawText draws after the identity modelview translated by (x, y, 0) and the colour
    // (red, green, blue, 1); glyphs wholly beside the viewport, which colour no pixel, are left out.
    void addLine(float x, float y, float red, float green, float blue, const char* text);
    // Draws what is still held. The current colour is left at the last line's, the matrices
    // and client arrays as begin found them.
    void end();

private:
    // The Position2DColorTexCoord layout.
    struct Vertex {
        GLfloat x, y;  // clip space
        GLfloat red, green, blue, alpha;
        GLfloat s, t;
    };

    // The glyphs of one kind: drawn with the depth test as it stands, or without it.
    struct Group {
        std::unique_ptr<Vertex[]> vertices;
        int glyphs = 0;
        bool depthFree = false;
    };
    void flush(Group& group);

    const BitmapFont& font;
    Group tested, depthFree;
    float depthSetLeftOf = -1e30f;
    // Each quad as the two triangles the driver makes of a list's quad, filled once.
    BufferARB<GL_ELEMENT_ARRAY_BUFFER_ARB> corners;
    // The same indices in memory, where the GL does not draw client arrays by a bound index buffer.
    std::vector<GLushort> clientCorners;
    // The projection is an axis-aligned orthographic one, whose arithmetic the batch repeats;
    // under any other the lines go through the display lists.
    bool exact = false;
    GLfloat projection[16] = {};
    GLfloat color[3] = {};
    bool colored = false;  // a line was added since begin
};

}  // namespace gfx
