// The glyphs of many lines gathered into one client vertex array and drawn in one call.
//
// Why the corners are the lists' own: the list of glyph i draws its quad, corners (0 or 8, 0 or 8),
// under MVP = P * T(X, y), where X is the line's x after i advances. With an axis-aligned
// orthographic P every product with one of P's zero entries is an exact zero, and 8 * P0 is exact
// (a power of two), so the driver's clip x is fl(8 * P0 + fl(fl(P0 * X) + P12)) at a right corner
// and the inner term at a left one, in whatever order or with whatever fusing its matrix product
// and vertex program add; y alike. The batch computes those values (this file is built without
// contraction into fused multiply-adds) and draws them under a projection that passes x and y
// through untouched and gives z what P gives it. The driver turns a list's quad (corners 0 to 3)
// into the triangles (0, 1, 3) and (1, 2, 3); the batch hands it those triangles, corners in that
// order, since the rasterizer's interpolation depends on it where a texel edge meets a pixel centre.
#include "gfx/TextBatch.h"

#include "gfx/GLExtensions.h"
#include "platform/GLContext.h"

#include <cmath>
#include <vector>

namespace gfx {

namespace {

// The entries of an axis-aligned orthographic projection that are zero, and w's own.
constexpr int zeroEntries[] = {1, 2, 3, 4, 6, 7, 8, 9, 11};
constexpr int wEntry = 15;

constexpr GLushort quadTriangles[6] = {0, 1, 3, 1, 2, 3};
static_assert(TextBatch::capacity * 4 <= 65536, "corner indices are 16 bits");

std::vector<GLushort> cornerIndices() {
    std::vector<GLushort> indices(TextBatch::capacity * 6);
    for (int glyph = 0; glyph < TextBatch::capacity; ++glyph)
        for (int k = 0; k < 6; ++k) indices[glyph * 6 + k] = static_cast<GLushort>(glyph * 4 + quadTriangles[k]);
    return indices;
}

bool axisAlignedOrthographic(const GLfloat (&m)[16]) {
    for (int i : zeroEntries)
        if (m[i] != 0) return false;
    return m[wEntry] == 1;
}

}  // namespace

TextBatch::TextBatch(const BitmapFont& font, GLuint atlas)
    : font(font), corners(capacity * 6, cornerIndices().data(), GL_STATIC_DRAW_ARB) {
    tested.vertices.reset(new Vertex[capacity * 4]);
    depthFree.vertices.reset(new Vertex[capacity * 4]);
    depthFree.depthFree = true;
    // The atlas is read back from the GL, which only desktop GL does.
    if (atlas != 0 && platform::glFeatures().mipmapBuilder) {
        lineStrips = std::make_unique<LineStrips>(font, atlas);
        if (!lineStrips->usable()) lineStrips.reset();
    }
    if (lineStrips) strips.vertices.reset(new Vertex[stripCapacity * 4]);
    strips.depthFree = true;
    strips.limit = stripCapacity;
    if (!platform::glFeatures().boundIndicesForClientArrays) clientCorners = cornerIndices();
}

void TextBatch::begin(float depthSetLeftOf) {
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    exact = axisAlignedOrthographic(projection);
    tested.glyphs = 0;
    depthFree.glyphs = 0;
    strips.glyphs = 0;
    stripLines = 0;
    pixelProjection = false;
    if (exact && lineStrips) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        // glOrtho(0, width, height, 0, ...) over the viewport: a unit a pixel, whole units on
        // pixel edges.
        pixelProjection =
            viewport[2] > 0 && viewport[3] > 0 && projection[0] == static_cast<GLfloat>(2.0 / viewport[2]) &&
            projection[5] == static_cast<GLfloat>(-2.0 / viewport[3]) && projection[12] == -1 && projection[13] == 1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &atlasBinding);
        lineStrips->beginFrame();
    }
    this->depthSetLeftOf = depthSetLeftOf;
    colored = false;
    if (!exact) glPushMatrix();
}

int TextBatch::stripBytes(float x, float y, const char* text, int& texels) const {
    texels = 0;
    // A strip's texel k lies on the pixel of the line's x + k exactly as glyph texels lie on theirs
    // when the line starts on a pixel edge; rows are sampled alike unless a pixel centre is near
    // a texel edge (y near a half), where the two ways of interpolating might round apart.
    if (!(x == std::floor(x)) || !(std::fabs(x) < 1048576.0f)) return 0;
    if (!(std::fabs(y - std::floor(y) - 0.5f) > 0.0625f)) return 0;
    const GLfloat side = BitmapFont::cellSize;
    GLfloat originX = x;
    int position = 0, i = 0;
    for (; text[i] != 0 && i < LineStrips::maxBytes; ++i) {
        const GlyphCell& cell = font.cells[static_cast<unsigned char>(text[i])];
        if (!cell.listed) continue;
        if (cell.quad) {
            if (!(originX + side <= depthSetLeftOf) || position + BitmapFont::cellSize > LineStrips::width) break;
            texels = position + BitmapFont::cellSize;
        }
        originX = font.advance + originX;
        position += lineStrips->advance();
    }
    return texels > 0 ? i : 0;
}

void TextBatch::addLine(float x, float y, float red, float green, float blue, const char* text, int key) {
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    colored = true;
    if (!exact) {
        glLoadIdentity();
        glTranslatef(x, y, 0);
        glColor4f(red, green, blue, 1);
        font.drawText(text);
        return;
    }
    const GLfloat side = BitmapFont::cellSize;
    const GLfloat p0 = projection[0], p12 = projection[12];
    const GLfloat p5 = projection[5], p13 = projection[13];
    const GLfloat top = p5 * y + p13;
    const GLfloat bottom = side * p5 + top;
    // The modelview's x translation as the lists' glTranslatef calls leave it: 1 * advance + x.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int fromStrip = 0;  // the first bytes, whose glyphs the strip draws unless they clash
    if (key >= 0 && pixelProjection && strips.glyphs < strips.limit) {
        int texels = 0;
        fromStrip = stripBytes(x, y, text, texels);
        const int slot = fromStrip > 0 ? lineStrips->place(key, bytes, fromStrip) : -1;
        if (slot < 0) fromStrip = 0;
        if (fromStrip > 0) {
            const GLfloat left = p0 * x + p12;
            const GLfloat right = p0 * (x + static_cast<GLfloat>(texels)) + p12;
            const GLfloat s1 = static_cast<GLfloat>(texels) / LineStrips::width;
            const GLfloat t0 = static_cast<GLfloat>(slot) / LineStrips::slots;
            const GLfloat t1 = static_cast<GLfloat>(slot + 1) / LineStrips::slots;
            Vertex* v = &strips.vertices[strips.glyphs * 4];
            v[0] = {left, top, red, green, blue, 1, 0, t0};
            v[1] = {right, top, red, green, blue, 1, s1, t0};
            v[2] = {right, bottom, red, green, blue, 1, s1, t1};
            v[3] = {left, bottom, red, green, blue, 1, 0, t1};
            ++strips.glyphs;
        }
    }
    bool previousJoined = false;
    unsigned char previous = 0;
    GLfloat originX = x;
    for (int i = 0; bytes[i] != 0; ++i) {
        const GlyphCell& cell = font.cells[bytes[i]];
        if (!cell.listed) continue;  // glCallLists passes over a list that was never made
        if (i < fromStrip) {
            const bool joins = cell.quad && lineStrips->joinsStrip(previousJoined, previous, bytes[i]);
            previousJoined = joins;
            previous = bytes[i];
            if (joins) {
                originX = font.advance + originX;
                continue;
            }
        }
        if (cell.quad) {
            const GLfloat left = p0 * originX + p12;
            const GLfloat right = side * p0 + left;
            // Wholly right or left of the viewport: no pixel centre lies under it.
            const bool outside = (left >= 1 && right >= 1) || (left <= -1 && right <= -1);
            if (!outside) {
                Group& group = originX + side <= depthSetLeftOf ? depthFree : tested;
                if (group.glyphs == capacity) flush(group);
                Vertex* v = &group.vertices[group.glyphs * 4];
                v[0] = {left, top, red, green, blue, 1, cell.s0, cell.t0};
                v[1] = {right, top, red, green, blue, 1, cell.s1, cell.t0};
                v[2] = {right, bottom, red, green, blue, 1, cell.s1, cell.t1};
                v[3] = {left, bottom, red, green, blue, 1, cell.s0, cell.t1};
                ++group.glyphs;
            }
        }
        originX = font.advance + originX;
    }
}

void TextBatch::end() {
    if (exact) {
        flush(tested);
        flush(depthFree);
        stripLines = strips.glyphs;
        if (strips.glyphs > 0) {
            lineStrips->bind();
            flush(strips);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(atlasBinding));
        }
    } else
        glPopMatrix();
    if (colored) glColor4f(color[0], color[1], color[2], 1);
}

void TextBatch::flush(Group& group) {
    const int glyphs = group.glyphs;
    if (glyphs == 0) return;
    const Vertex* vertices = group.vertices.get();
    // Column-major: x and y pass through, z and w come out as under the projection taken.
    const GLfloat passThrough[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, projection[10], 0, 0, 0, projection[14], 1};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadMatrixf(passThrough);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    const bool clientIndices = !clientCorners.empty();
    if (!clientIndices) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, corners.id);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].s);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &vertices[0].red);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // A glyph's four corners carry one colour: flat shading gives every fragment that very
    // colour, as smooth shading does, without interpolating it.
    glShadeModel(GL_FLAT);
    const bool depthOff = group.depthFree && glIsEnabled(GL_DEPTH_TEST);
    if (depthOff) glDisable(GL_DEPTH_TEST);
    glDrawElements(GL_TRIANGLES, glyphs * 6, GL_UNSIGNED_SHORT, clientIndices ? clientCorners.data() : nullptr);
    if (depthOff) glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (!clientIndices) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    group.glyphs = 0;
}

}  // namespace gfx
