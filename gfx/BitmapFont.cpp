// Display lists over the glyph atlas, walked cell by cell from the first row in memory.
#include "gfx/BitmapFont.h"

#include <cstring>

#include "platform/GLContext.h"

namespace gfx {

namespace {
constexpr int spaceByte = 32;
}  // namespace

BitmapFont::BitmapFont(int atlasWidth, float overlap)
    : base(platform::glFeatures().displayLists ? glGenLists(glyphCount) : 0), advance(8.0f - overlap), cells(),
      lists(platform::glFeatures().displayLists) {
    const float s = 8.0f / static_cast<float>(atlasWidth);
    const int n = atlasWidth / 8;
    int c = 0;
    // A larger atlas has more cells than there are lists; the walk stops at the last list.
    for (int j = 0; j < n && c < glyphCount; ++j) {
        for (int k = 0; k < n && c < glyphCount; ++k) {
            GlyphCell& cell = cells[c];
            cell.listed = true;
            if (c == spaceByte) {
                // The space only advances; its atlas cell is passed over.
                ++c;
                if (!lists) continue;
                glNewList(base + spaceByte, GL_COMPILE);
                glTranslatef(advance, 0.0f, 0.0f);
                glEndList();
                continue;
            }
            cell.quad = true;
            cell.s0 = k * s;
            cell.t0 = j * s;
            cell.s1 = (k + 1) * s;
            cell.t1 = (j + 1) * s;
            if (!lists) {
                ++c;
                continue;
            }
            glNewList(base + c, GL_COMPILE);
            glBegin(GL_QUADS);
            glTexCoord2f(cell.s0, cell.t0);
            glVertex2i(0, 0);
            glTexCoord2f(cell.s1, cell.t0);
            glVertex2i(cellSize, 0);
            glTexCoord2f(cell.s1, cell.t1);
            glVertex2i(cellSize, cellSize);
            glTexCoord2f(cell.s0, cell.t1);
            glVertex2i(0, cellSize);
            glEnd();
            glTranslatef(advance, 0.0f, 0.0f);
            glEndList();
            ++c;
        }
    }
}

BitmapFont::~BitmapFont() {
    if (lists) glDeleteLists(base, glyphCount);
}

void BitmapFont::drawText(const char* text) const {
    if (!lists) return;
    glListBase(base);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

}  // namespace gfx
