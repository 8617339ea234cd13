// Display lists over the glyph atlas, walked cell by cell from the first row in memory.
#include "gfx/BitmapFont.h"

#include <cstring>

namespace gfx {

namespace {
constexpr int glyphCount = 256;
constexpr int spaceByte = 32;
}  // namespace

BitmapFont::BitmapFont(int atlasWidth, float overlap) : base(glGenLists(glyphCount)) {
    const float s = 8.0f / static_cast<float>(atlasWidth);
    const float a = 8.0f - overlap;
    const int n = atlasWidth / 8;
    int c = 0;
    // A larger atlas has more cells than there are lists; the walk stops at the last list.
    for (int j = 0; j < n && c < glyphCount; ++j) {
        for (int k = 0; k < n && c < glyphCount; ++k) {
            if (c == spaceByte) {
                // The space only advances; its atlas cell is passed over.
                glNewList(base + spaceByte, GL_COMPILE);
                glTranslatef(a, 0.0f, 0.0f);
                glEndList();
                ++c;
                continue;
            }
            glNewList(base + c, GL_COMPILE);
            glBegin(GL_QUADS);
            glTexCoord2f(k * s, j * s);
            glVertex2i(0, 0);
            glTexCoord2f((k + 1) * s, j * s);
            glVertex2i(8, 0);
            glTexCoord2f((k + 1) * s, (j + 1) * s);
            glVertex2i(8, 8);
            glTexCoord2f(k * s, (j + 1) * s);
            glVertex2i(0, 8);
            glEnd();
            glTranslatef(a, 0.0f, 0.0f);
            glEndList();
            ++c;
        }
    }
}

BitmapFont::~BitmapFont() { glDeleteLists(base, glyphCount); }

void BitmapFont::drawText(const char* text) const {
    glListBase(base);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
}

}  // namespace gfx
