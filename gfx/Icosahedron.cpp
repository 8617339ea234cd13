// The ball's fixed geometry and its two-pass draw.
#include "gfx/Icosahedron.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "gfx/Lighting.h"
#include "platform/GLContext.h"

namespace gfx {

namespace {

struct Vertex {
    float x, y, z;
};

// 0.707106 as written, not the exact square root of one half.
constexpr float r = 0.707106f;
// clang-format off
constexpr Vertex vertices[18] = {
    {-1, 0, 0},  {-r, -r, 0}, {-r, 0, -r}, {-r, 0, r}, {-r, r, 0}, {0, -1, 0},
    {0, -r, -r}, {0, -r, r},  {0, 0, -1},  {0, 0, 1},  {0, r, -r}, {0, r, r},
    {0, 1, 0},   {r, -r, 0},  {r, 0, -r},  {r, 0, r},  {r, r, 0},  {1, 0, 0},
};
// clang-format on

// Counter-clockwise seen from outside; every edge shared by two faces.
// clang-format off
constexpr unsigned char faces[32][3] = {
    {0, 2, 1},    {0, 4, 2},    {1, 6, 5},    {1, 3, 0},    {1, 7, 3},    {2, 6, 1},   {2, 8, 6},
    {2, 10, 8},   {3, 4, 0},    {3, 11, 4},   {4, 10, 2},   {4, 12, 10},  {5, 13, 7},  {5, 7, 1},
    {6, 14, 13},  {6, 13, 5},   {7, 15, 9},   {7, 9, 3},    {9, 11, 3},   {8, 14, 6},  {10, 14, 8},
    {9, 15, 11},  {11, 12, 4},  {10, 16, 14}, {15, 16, 11}, {13, 15, 7},  {12, 16, 10}, {11, 16, 12},
    {13, 17, 15}, {14, 17, 13}, {16, 17, 14}, {15, 17, 16},
};
// clang-format on

constexpr float tinyLength = 1.1920929e-7f;  // 2^-23: shorter vectors are their own normal

PositionNormalColorRecord record(const Vertex& v, Color4 color) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    Vertex n = v;
    if (length > tinyLength) n = {v.x / length, v.y / length, v.z / length};
    return {v.x, v.y, v.z, n.x, n.y, n.z, color};
}

}  // namespace

Icosahedron::Icosahedron(Color4 first, Color4 second) : Mesh(GL_TRIANGLES, PositionNormalColor) {
    std::vector<PositionNormalColorRecord> records;
    records.reserve(96);
    for (int face = 31; face >= 0; --face) {
        const Color4 color = face % 2 == 1 ? first : second;
        for (unsigned char corner : faces[face]) records.push_back(record(vertices[corner], color));
    }
    if (!platform::glFeatures().fixedFunctionLighting) {
        format = PositionColor;
        for (const PositionNormalColorRecord& r : records) lit_.push_back({r.x, r.y, r.z, r.color});
        unlit_ = std::move(records);
        vertexBuffer = std::make_unique<VertexBuffer>(static_cast<int>(lit_.size()), lit_.data(), GL_DYNAMIC_DRAW_ARB);
        return;
    }
    vertexBuffer = std::make_unique<VertexBuffer>(static_cast<int>(records.size()), records.data(), GL_STATIC_DRAW_ARB);
}

void Icosahedron::lightOnCpu() {
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (std::size_t k = 0; k < unlit_.size(); ++k) {
        const PositionNormalColorRecord& r = unlit_[k];
        lit_[k].color = litColor(modelview, {r.nx, r.ny, r.nz}, r.color);
    }
    glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(lit_.size() * sizeof(PositionColorRecord)),
                       lit_.data());
}

void Icosahedron::draw() {
    // Lit here already: the GL's own lighting stays out of it.
    const bool cpuLit = !unlit_.empty() && glIsEnabled(GL_LIGHTING);
    if (cpuLit) {
        lightOnCpu();
        glDisable(GL_LIGHTING);
    }
    // The faces are wound counter-clockwise from outside, so under the clockwise front-face rule
    // the near side counts as back faces: culling front faces draws it first.
    glDisable(GL_DEPTH_TEST);
    glCullFace(GL_FRONT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_SRC_COLOR);
    Mesh::draw();
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Mesh::draw();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    if (cpuLit) glEnable(GL_LIGHTING);
}

}  // namespace gfx
