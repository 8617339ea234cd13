// The strips' texture and the atlas texels they are copied from.
#include "gfx/LineStrips.h"

#include <cmath>
#include <cstring>

namespace gfx {

namespace {

constexpr int side = BitmapFont::cellSize;
constexpr int bytesPerTexel = 3;
constexpr GLint clampToEdge = 0x812F;  // GL_CLAMP_TO_EDGE

// One non-zero channel is enough. Only pure black counts as empty, because under additive blending
// it adds nothing.
bool inked(const unsigned char* texel) { return texel[0] != 0 || texel[1] != 0 || texel[2] != 0; }

}  // namespace

// Every early return leaves `texture` at 0, so usable() stays false. The slot table may then not
// exist, so place and bind may be called only on a usable object. The font is kept by reference
// and must outlive this one.
LineStrips::LineStrips(const BitmapFont& font, GLuint atlas) : font(font) {
    // Whole advances from 5 to 8 pass, so neighbours share 3 columns at most; a NaN fails the
    // first comparison and returns too.
    const float advance = font.advance;
    // Only a glyph's two neighbours may overlap it, each by less than half a cell.
    if (!(advance > side / 2 && advance <= side) || advance != std::floor(advance)) return;
    advance_ = static_cast<int>(advance);
    GLint bound = 0, packAlignment = 4, w = 0, h = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    // The font's cells are 8 texels a side only in an atlas as wide as the font was made for.
    const bool fits = w > 0 && w == h && w <= 4096 &&
                      font.cells[0].s1 == static_cast<float>(side) / static_cast<float>(w);
    // The float comparison can be exact: both sides are 8 divided by a width, so equal widths give
    // identical values.
    if (fits) {
        atlasSide = w;
        atlasTexels.reset(new unsigned char[static_cast<std::size_t>(w) * w * bytesPerTexel]);
        glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
        // Rows are stored without gaps, w * 3 bytes each. An alignment of 4 would pad rows whose
        // length is not a multiple of 4 and write past the array.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, atlasTexels.get());
        glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    }
    // Restored before the size check returns, so the caller's binding survives both outcomes.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!fits) return;

    const int overlap = side - advance_;
    for (int c = 0; c < BitmapFont::glyphCount; ++c) {
        const GlyphCell& cell = font.cells[c];
        if (!cell.quad) continue;
        // Adding 0.5 rounds back to the whole texel. In a 128-texel atlas, byte 65 is column 1 of
        // row 4, which gives x0 = 8 and y0 = 32.
        const int x0 = static_cast<int>(cell.s0 * static_cast<float>(w) + 0.5f);
        const int y0 = static_cast<int>(cell.t0 * static_cast<float>(w) + 0.5f);
        if (x0 + side > w || y0 + side > w) continue;  // an atlas too small for its cells
        for (int row = 0; row < side; ++row)
            for (int k = 0; k < overlap; ++k) {
                const unsigned char* rowTexels =
                    &atlasTexels[(static_cast<std::size_t>(y0 + row) * w + x0) * bytesPerTexel];
                // Four bits a row, so row 2, column 1 is bit 9 and the eight rows fit 32 bits. The
                // same bit stands for column k in leftInk and advance_ + k in rightInk, which land
                // on one pixel when the glyphs are neighbours; a plain AND then finds collisions.
                const std::uint32_t bit = std::uint32_t{1} << (row * 4 + k);
                if (inked(rowTexels + k * bytesPerTexel)) leftInk[c] |= bit;
                if (inked(rowTexels + (advance_ + k) * bytesPerTexel)) rightInk[c] |= bit;
            }
    }

    image.reset(new unsigned char[static_cast<std::size_t>(width) * slots * side * bytesPerTexel]());
    // A new slot's count of -1 matches no request, so its unset bytes are not compared, and its
    // frame 0 lies before the first frame, 1.
    slotTable.reset(new Slot[slots]);
    glGenTextures(1, &texture);
    if (texture == 0) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The texture has only level 0; GL's default minifying filter expects mipmaps and would leave
    // it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampToEdge);
    // The atlas's own internal format, so that a texel samples to the very same colour.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, slots * side, 0, GL_RGB, GL_UNSIGNED_BYTE, image.get());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

LineStrips::~LineStrips() {
    if (texture != 0) glDeleteTextures(1, &texture);
}

int LineStrips::place(int key, const unsigned char* text, int count) {
    if (key < 0 || count <= 0 || count > maxBytes) return -1;
    const int index = key % slots;
    Slot& slot = slotTable[index];
    if (slot.count == count && std::memcmp(slot.bytes, text, static_cast<std::size_t>(count)) == 0) {
        slot.frame = frame;
        return index;
    }
    // Replacing the strip now would change the text under a line already given this slot in this
    // frame.
    if (slot.frame == frame) return -1;
    std::memcpy(slot.bytes, text, static_cast<std::size_t>(count));
    slot.count = count;
    slot.frame = frame;
    slot.changed = true;
    compose(index, text, count);
    return index;
}

// Rebuilds the slot's eight rows in `image` only; the texture follows in bind. Bytes without a
// list neither advance nor alter the neighbour state, as in drawText.
void LineStrips::compose(int slot, const unsigned char* text, int count) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerTexel;
    unsigned char* rows = &image[static_cast<std::size_t>(slot) * side * rowBytes];
    std::memset(rows, 0, side * rowBytes);
    int position = 0;
    bool previousJoined = false;
    unsigned char previous = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char c = text[i];
        const GlyphCell& cell = font.cells[c];
        if (!cell.listed) continue;
        if (cell.quad) {
            // If B collides with A in "ABA", B is left out and the second A joins again, since its
            // neighbour is not in the strip. The result ignores the strip's width, so it depends
            // on the bytes alone.
            const bool joins = joinsStrip(previousJoined, previous, c);
            // With an advance of 8, the 128th glyph starts at 1016 and just fits; later ones are
            // not copied.
            if (joins && position + side <= width) {
                const int x0 = static_cast<int>(cell.s0 * static_cast<float>(atlasSide) + 0.5f);
                const int y0 = static_cast<int>(cell.t0 * static_cast<float>(atlasSide) + 0.5f);
                for (int row = 0; row < side; ++row) {
                    const unsigned char* from =
                        &atlasTexels[(static_cast<std::size_t>(y0 + row) * atlasSide + x0) * bytesPerTexel];
                    unsigned char* to = rows + row * rowBytes + static_cast<std::size_t>(position) * bytesPerTexel;
                    // Only inked texels, so that a neighbour's in the overlap stays.
                    for (int k = 0; k < side; ++k)
                        if (inked(from + k * bytesPerTexel))
                            std::memcpy(to + k * bytesPerTexel, from + k * bytesPerTexel, 3);
                }
            }
            previousJoined = joins;
            previous = c;
        } else
            previousJoined = false;
        // Glyphs left out still take their advance, which keeps the rest in place.
        position += advance_;
    }
}

// Must run after the frame's place calls and before their quads are drawn. Slot 5 goes to texture
// rows 40 to 47; a row's 3072 bytes divide by 4, so an unpack alignment of 4 adds no padding.
void LineStrips::bind() {
    glBindTexture(GL_TEXTURE_2D, texture);
    const std::size_t slotBytes = static_cast<std::size_t>(width) * side * bytesPerTexel;
    for (int index = 0; index < slots; ++index) {
        Slot& slot = slotTable[index];
        if (!slot.changed) continue;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, index * side, width, side, GL_RGB, GL_UNSIGNED_BYTE,
                        &image[static_cast<std::size_t>(index) * slotBytes]);
        slot.changed = false;
    }
}

}  // namespace gfx
