// The 8 x 8 bitmap font: one display list per byte value over the glyph atlas, so a whole line
// is drawn with a single call.
#pragma once

#include <GL/gl.h>

namespace gfx {

// What the display list of one byte value does.
struct GlyphCell {
    GLfloat s0, t0, s1, t1;  // texture coordinates of the quad's top-left and bottom-right corners
    bool quad;               // draws its cell; only the space does not
    bool listed;             // has a list at all: an atlas of fewer than 256 cells leaves the last bytes none
};

class BitmapFont {
public:
    static constexpr int glyphCount = 256;
    static constexpr int cellSize = 8;  // units a side of a glyph's quad

    // `atlasWidth`: the atlas texture's width in pixels (16 x 16 cells of 8 x 8); `overlap`: how
    // much shorter than the 8-unit cell each glyph's advance is.
    BitmapFont(int atlasWidth, float overlap);
    virtual ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // The caller has bound the atlas, set colour and blending and put the origin at the top-left
    // corner of the first glyph; the modelview matrix is left moved by the string's advance.
    void drawText(const char* text) const;

    GLuint base;                  // the list of byte value c is base + c
    GLfloat advance;              // units each listed byte moves the origin along x
    GlyphCell cells[glyphCount];  // indexed by byte value; the lists are compiled from these
    // Where the GL has no display lists, only the cells are made (the text batch draws from
    // them) and drawText draws nothing.
    bool lists;
};

}  // namespace gfx
