// The ribbons' three blends measured and put into copies of the checkers, and the frame's test of
// where the copies may stand in.
#include "scene/ShadedBackdrop.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/GLContext.h"
#include "scene/ScenePasses.h"
#include "scene/SceneState.h"

namespace scene {

namespace {

constexpr int levels = 256;
constexpr int probeRows = 4;
constexpr int ribbonLayers = 3;
constexpr GLenum bgrFormat = 0x80E0;  // GL_BGR_EXT, as the checkers were uploaded
constexpr double ballRadius = 1;      // the ball's corners lie on the unit sphere or inside it
constexpr double marginPixels = 2;    // kept clear of the plane's edges and the ball

using Table = unsigned char[3][levels];

// What row `k` of the measurement holds in channel `c` at column `x`: every value in each channel.
unsigned char probeValue(int x, int k, int c) {
    if (c == 0) return static_cast<unsigned char>(x);
    if (c == 1) return static_cast<unsigned char>(levels - 1 - x);
    return static_cast<unsigned char>((x + 64 * k) % levels);
}

// The ribbons' three blends over every value of every channel, in rows and columns apart, read
// back; false where a value came out differently at two places or the plain values did not
// survive the round trip.
bool measure(const SceneState& s, int width, int height, Table& table) {
    std::vector<unsigned char> written(levels * probeRows * 3), read(written.size());
    for (int k = 0; k < probeRows; ++k)
        for (int x = 0; x < levels; ++x)
            for (int c = 0; c < 3; ++c) written[(k * levels + x) * 3 + c] = probeValue(x, k, c);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    for (int k = 0; k < probeRows; ++k) {
        glRasterPos2i(0, k);
        glDrawPixels(levels, 1, GL_RGB, GL_UNSIGNED_BYTE, &written[k * levels * 3]);
    }
    glReadPixels(0, 0, levels, probeRows, GL_RGB, GL_UNSIGNED_BYTE, read.data());
    bool same = read == written;
    glEnable(GL_BLEND);
    setRibbonBlend(s);
    glShadeModel(GL_FLAT);
    const gfx::Color4& color = s.ribbonCover->color;
    glColor4f(color.r, color.g, color.b, color.a);
    for (int layer = 0; layer < ribbonLayers; ++layer) {
        glBegin(GL_QUADS);
        glVertex2i(0, 0);
        glVertex2i(levels, 0);
        glVertex2i(levels, probeRows);
        glVertex2i(0, probeRows);
        glEnd();
    }
    glReadPixels(0, 0, levels, probeRows, GL_RGB, GL_UNSIGNED_BYTE, read.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    bool known[3][levels] = {};
    for (std::size_t i = 0; same && i < read.size(); ++i) {
        const int c = static_cast<int>(i % 3);
        const unsigned char value = written[i];
        if (known[c][value] && table[c][value] != read[i]) same = false;
        known[c][value] = true;
        table[c][value] = read[i];
    }
    return same && glGetError() == GL_NO_ERROR;
}

// A copy of `texture`'s level 0 with every channel value put through `table`, wrapped alike.
std::unique_ptr<gfx::Texture> shadedCopy(const gfx::Texture& texture, const Table& table) {
    GLint w = 0, h = 0, packAlignment = 4;
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    // Rows padded to 4 bytes, as the texture constructor reads them.
    const std::size_t row = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> bgr(row * static_cast<std::size_t>(h));
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, bgrFormat, GL_UNSIGNED_BYTE, bgr.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                unsigned char& value = bgr[static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) * 3 + c];
                value = table[2 - c][value];  // blue, green, red
            }
    return std::make_unique<gfx::Texture>(bgr.data(), w, h, GL_REPEAT);
}

GLint alphaBits() {
    GLint bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &bits);
    return bits;
}

}  // namespace

void makeShadedBackdrop(SceneState& s, int width, int height) {
    s.shadedBlueTexture.reset();
    s.shadedRedTexture.reset();
    s.shadedGreenTexture.reset();
    // The copies are read back from the GL, which only desktop GL does.
    if (!platform::glFeatures().mipmapBuilder || width < levels || height < probeRows || !s.ribbonCover ||
        !s.blueTexture || !s.redTexture || !s.greenTexture)
        return;
    Table table = {};
    if (!measure(s, width, height, table)) return;
    std::unique_ptr<gfx::Texture> blue, red, green;
    try {
        blue = shadedCopy(*s.blueTexture, table);
        red = shadedCopy(*s.redTexture, table);
        green = shadedCopy(*s.greenTexture, table);
    } catch (...) {
        // The copies only save work: without them the ribbons are drawn whole.
        return;
    }
    if (!blue || !red || !green) return;
    s.shadedBlueTexture = std::move(blue);
    s.shadedRedTexture = std::move(red);
    s.shadedGreenTexture = std::move(green);
}

int shadedColumns(const SceneState& s, const FrameInputs& frame) {
    const ViewState& v = s.view;
    if (!s.shadedBlueTexture || !v.textShown || !s.ribbonCover->usable()) return 0;
    // Left of the third copy's rectangle, all three copies cover every row.
    double columns = std::floor(static_cast<double>(s.ribbonCover->seam)) - 2 * ribbonCopyShift;

    // The ball, as the ball pass places it after this frame's bounce step, inside a sphere;
    // its leftmost point on the screen is no further left than the sphere's nearest x over its
    // farthest depth.
    ViewState next = v;
    bounceStep(next);
    const double scale = std::max({std::fabs(double{next.bounceScaleX}), std::fabs(double{next.bounceScaleY}),
                                   std::fabs(double{next.bounceScaleZ})});
    const double radius = ballRadius * scale;
    const double left = 0.5 * double{frame.sine} * double{frame.cosine} + 3 - radius;
    if (!(left > 0)) return 0;
    const double focal = 1 / std::tan(22.5 * 3.14159265358979323846 / 180);  // the 45 degrees of the backdrop
    const double ndc = focal / double{frame.aspect} * left / (7 + radius);
    columns = std::min(columns, std::floor((ndc + 1) * 0.5 * frame.width - marginPixels));
    if (!(columns >= 1)) return 0;

    // The plane's corners on the screen, under the matrices in force.
    GLfloat modelFloats[16], projectionFloats[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelFloats);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionFloats);
    double model[16], projection[16];
    for (int i = 0; i < 16; ++i) {
        model[i] = modelFloats[i];
        projection[i] = projectionFloats[i];
    }
    const double half = backdropSide / 2;
    const double corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    double screen[4][2];
    for (int i = 0; i < 4; ++i) {
        double eye[4], clip[4];
        for (int r = 0; r < 4; ++r) eye[r] = model[r] * corners[i][0] + model[4 + r] * corners[i][1] + model[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                      projection[12 + r] * eye[3];
        if (!(clip[3] > 0.01)) return 0;
        screen[i][0] = (clip[0] / clip[3] + 1) * 0.5 * frame.width;
        screen[i][1] = (clip[1] / clip[3] + 1) * 0.5 * frame.height;
    }
    // Each corner of the columns' rectangle inside every edge by the margin.
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const double* a = screen[i];
        const double* b = screen[(i + 1) % 4];
        area += a[0] * b[1] - b[0] * a[1];
    }
    const double turn = area > 0 ? 1 : -1;
    const double points[4][2] = {{0, 0}, {columns, 0}, {columns, double(frame.height)}, {0, double(frame.height)}};
    for (int i = 0; i < 4; ++i) {
        const double* a = screen[i];
        const double* b = screen[(i + 1) % 4];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double length = std::sqrt(ex * ex + ey * ey);
        if (!(length > 0)) return 0;
        for (const auto& p : points)
            if (!(turn * (ex * (p[1] - a[1]) - ey * (p[0] - a[0])) / length >= marginPixels)) return 0;
    }
    return static_cast<int>(columns);
}

bool setRibbonBlend(const SceneState& s) {
    // A black source adds exactly nothing to the colour, so the source term can be left out;
    // where the framebuffer keeps alpha, the source's alpha does count and the term stays.
    const gfx::Color4& color = s.ribbonCover->color;
    const bool zeroSource = !s.referencePasses && color.r == 0 && color.g == 0 && color.b == 0 && alphaBits() == 0;
    glBlendFunc(zeroSource ? GL_ZERO : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return zeroSource;
}

}  // namespace scene
