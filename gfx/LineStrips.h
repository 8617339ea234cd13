// The glyphs at the start of a line copied side by side into one strip of a texture, so that a
// text line can be filled by one quad instead of a quad per glyph: software rasterizers shade
// whole blocks of pixels, and a glyph's small quad touches many blocks it hardly covers.
//
// A strip holds the atlas's own texels, one a pixel, at each glyph's advance. Where neighbours
// overlap, a strip can hold only one texel; a glyph whose inked texels meet its strip neighbour's
// there is left out of the strip and drawn on its own (additive blending saturates, so the sums
// come out the same in any order). Black texels add nothing, so what a strip covers beyond the
// glyphs changes no colour; the caller draws strips only where no depth is to be written.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "gfx/BitmapFont.h"

namespace gfx {

class LineStrips {
public:
    static constexpr int width = 1024;  // texels of a strip
    static constexpr int slots = 64;    // strips held, eight rows each
    static constexpr int maxBytes = 256;

    // Reads the atlas (texture `atlas`, level 0) back from the GL; strips are made only for a
    // square atlas of one texel per unit of the font's cells and an advance of a whole number of
    // units that lets a glyph overlap its two neighbours alone.
    LineStrips(const BitmapFont& font, GLuint atlas);
    ~LineStrips();
    LineStrips(const LineStrips&) = delete;
    LineStrips& operator=(const LineStrips&) = delete;

    bool usable() const { return texture != 0; }
    int advance() const { return advance_; }
    // Whether glyph `next` goes into the strip after glyph `previous`, which went into it or not:
    // not where both have inked texels in the columns they share.
    bool joinsStrip(bool previousJoined, unsigned char previous, unsigned char next) const {
        return !previousJoined || (rightInk[previous] & leftInk[next]) == 0;
    }

    // A new frame: each slot may hold one strip until the next.
    void beginFrame() { ++frame; }
    // The slot for line `key` holding the strip of the first `count` bytes of `text`, made now if
    // needed, or -1 where another strip holds that slot in this frame.
    int place(int key, const unsigned char* text, int count);
    // Sends the strips made this frame to the texture, and binds it.
    void bind();

    GLuint texture = 0;

private:
    struct Slot {
        unsigned char bytes[maxBytes];
        int count = -1;
        std::uint64_t frame = 0;
        bool changed = false;
    };
    void compose(int slot, const unsigned char* text, int count);

    const BitmapFont& font;
    int advance_ = 0;
    int atlasSide = 0;
    std::unique_ptr<unsigned char[]> atlasTexels;  // RGB rows
    std::unique_ptr<unsigned char[]> image;        // the texture's texels, RGB rows
    std::unique_ptr<Slot[]> slotTable;
    std::uint32_t leftInk[BitmapFont::glyphCount] = {}, rightInk[BitmapFont::glyphCount] = {};
    std::uint64_t frame = 1;
};

}  // namespace gfx
