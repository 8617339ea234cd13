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
#include "gfx/LineStrips.h"

namespace gfx {

class TextBatch {
public:
    static constexpr int capacity = 8192;  // glyphs per draw; a fuller frame takes further draws

    static constexpr int stripCapacity = 1024;  // lines a draw fills from strips; further lines by glyphs

    // With `atlas`, the font's atlas texture, the glyphs of the lines' starts where no depth is
    // to be written are filled from strips of a texture (LineStrips), the same pixels for less
    // work; without it, glyph by glyph.
    explicit TextBatch(const BitmapFont& font, GLuint atlas = 0);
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
    // `key` (at least 0) names the line from frame to frame, so that its strip is kept.
    void addLine(float x, float y, float red, float green, float blue, const char* text, int key = -1);
    // Draws what is still held. The current colour is left at the last line's, the matrices
    // and client arrays as begin found them.
    void end();
    // How many lines of the last begin to end drew their starts from strips.
    int linesFromStrips() const { return stripLines; }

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
        int limit = capacity;
    };
    void flush(Group& group);
    // The bytes of `text` whose glyphs come from the line's strip (the first ones, wholly left of
    // depthSetLeftOf), and the texels they take; 0 where the line cannot have a strip.
    int stripBytes(float x, float y, const char* text, int& texels) const;

    const BitmapFont& font;
    Group tested, depthFree, strips;
    std::unique_ptr<LineStrips> lineStrips;
    // This frame's projection maps a unit to a pixel of the viewport, as strips need.
    bool pixelProjection = false;
    GLint atlasBinding = 0;
    int stripLines = 0;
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
