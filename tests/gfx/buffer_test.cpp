// Buffer objects and the mesh base: what the GPU holds, the bindings left behind, the arrays
// each vertex format declares.
#include "gfx/BufferARB.h"

#include <GL/glu.h>

#include <vector>

#include "TestBitmaps.h"
#include "gfx/Icosahedron.h"
#include "gfx/Mesh.h"
#include "gfx/PlaneMesh.h"
#include "gfx/RibbonMesh.h"

namespace {

// Checks buffer objects and meshes against what GL itself reports, not only against their C++
// fields. Each test builds a buffer or mesh, then queries bindings, contents or array pointers.
// FailingGeneration replaces the global gfx::gl* function pointers for as long as it lives, so the
// failure test creates a new one for each case. The format tests pair bind with unbind, so no case
// inherits arrays or a binding from the one before.
class BufferTest : public gltest::GLTest {};

// Three packed floats, 12 bytes: the element size the upload test expects, and the layout its
// contents are read back in.
struct Triple {
    float a, b, c;
};

// Reserves a name only; GL creates the buffer object when the name is first bound. The caller
// deletes it.
GLuint newBuffer() {
    GLuint id = 0;
    gfx::glGenBuffersARB(1, &id);
    return id;
}

TEST_F(BufferTest, BuildingUploadsTheRecordsAndLeavesTheArrayBindingEmpty) {
    // Another buffer is bound first, so the zero binding checked below must come from the
    // constructor and not from GL's initial state.
    const GLuint other = newBuffer();
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, other);
    const std::vector<Triple> records = {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, 1e-3f}};
    const gfx::VertexBuffer buffer(3, records.data(), GL_STATIC_DRAW_ARB);
    EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    EXPECT_NE(buffer.id, 0u);
    EXPECT_EQ(buffer.count, 3);
    EXPECT_EQ(buffer.elementSize, 12);
    // 3 records x 12 bytes.
    EXPECT_EQ(gltest::bufferSize(buffer.id), 36);
    // Exact comparison holds even for 1e-3f, which has no exact float form: an upload copies
    // bytes, so the same bits come back.
    const std::vector<Triple> held = gltest::bufferRecords<Triple>(buffer.id, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held[i].a, records[i].a);
        EXPECT_EQ(held[i].b, records[i].b);
        EXPECT_EQ(held[i].c, records[i].c);
    }
    gfx::glDeleteBuffersARB(1, &other);
}

TEST_F(BufferTest, DestructionDeletesTheBufferObject) {
    const Triple record{1, 2, 3};
    GLuint id = 0;
    {
        const gfx::VertexBuffer buffer(1, &record, GL_STATIC_DRAW_ARB);
        // The name is kept outside the inner scope so that it can be queried after the buffer is
        // destroyed. Seeing it exist first gives the later check its meaning.
        id = buffer.id;
        EXPECT_TRUE(gltest::isBuffer(id));
    }
    EXPECT_FALSE(gltest::isBuffer(id));
}

// Stand-ins that make name generation fail and count what reaches GL after it.
struct FailingGeneration {
    // The stubs stand in for plain function pointers and get no object, so the counters and saved
    // pointers have to be static. Only one instance may live at a time: a second would save the
    // stubs as the real functions, and bind would then call itself without end.
    static inline int binds = 0, allocations = 0;
    // Writes no name, so the caller's variable keeps whatever it held before the call.
    static void APIENTRY generate(GLsizei, GLuint*) {}
    // Counts and still forwards, so a stray bind would also show in the binding GL reports.
    static void APIENTRY bind(GLenum target, GLuint id) {
        ++binds;
        real.bind(target, id);
    }
    static void APIENTRY allocate(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
        ++allocations;
        real.allocate(target, size, data, usage);
    }
    struct Real {
        PFNGLGENBUFFERSARBPROC generate;
        PFNGLBINDBUFFERARBPROC bind;
        PFNGLBUFFERDATAARBPROC allocate;
    };
    static inline Real real{};

    FailingGeneration() {
        // The real pointers must be saved before the next three lines overwrite them.
        real = {gfx::glGenBuffersARB, gfx::glBindBufferARB, gfx::glBufferDataARB};
        gfx::glGenBuffersARB = generate;
        gfx::glBindBufferARB = bind;
        gfx::glBufferDataARB = allocate;
        binds = allocations = 0;
    }
    // Runs at the end of each loop pass, so the next case and later tests get the real functions
    // back.
    ~FailingGeneration() {
        gfx::glGenBuffersARB = real.generate;
        gfx::glBindBufferARB = real.bind;
        gfx::glBufferDataARB = real.allocate;
    }
};

TEST_F(BufferTest, FailedNameGenerationThrowsBeforeAnythingIsBoundOrAllocated) {
    const GLuint other = newBuffer();
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, other);
    const gfx::Color4 grey{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* kind;
        // std::function lets lambdas with and without captures share one array.
        std::function<void()> build;
    };
    // clang-format off
    const Case cases[] = {
        {"buffer", [] { const Triple t{}; gfx::VertexBuffer buffer(1, &t, GL_STATIC_DRAW_ARB); }},
        {"icosahedron", [&] { gfx::Icosahedron mesh(grey, grey); }},
        {"plane", [] { gfx::PlaneMesh mesh(16, 16, 1); }},
        {"ribbon", [&] { gfx::RibbonMesh mesh(480, 10, 504, 14.4f, grey); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Constructed per case, which also sets both counters back to zero.
        FailingGeneration failing;
        EXPECT_EQ(gltest::simpleErrorMessage(c.build), "glGenBuffersARB failed!") << c.kind;
        EXPECT_EQ(FailingGeneration::binds, 0) << c.kind;
        EXPECT_EQ(FailingGeneration::allocations, 0) << c.kind;
        // The earlier binding must survive; this would also reveal a bind that bypassed the
        // counting stub.
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(other)) << c.kind;
    }
    // The last stub set is gone by now, so this reaches the real function.
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gfx::glDeleteBuffersARB(1, &other);
}

// One row per vertex format. Offsets and stride follow from the float counts: format 3 has 2
// position floats (8 bytes), 4 colour floats from 8 to 24 and 2 texture floats from 24 to 32,
// hence stride 32.
struct FormatCase {
    int format;
    int stride;
    int vertexSize;
    int normal, color, texCoord;  // byte offsets; -1: not declared
};
// The six layouts, as bind must declare them.
constexpr FormatCase formatCases[] = {
    {0, 20, 3, -1, -1, 12}, {1, 24, 3, 12, -1, -1}, {2, 40, 3, 12, 24, -1},
    {3, 32, 2, -1, 8, 24},  {4, 28, 3, -1, 12, -1}, {5, 36, 3, -1, 12, 28},
};

// While a buffer is bound, GL takes an array pointer as a byte offset into it, so the value
// returned compares directly with the offsets in the table.
std::uintptr_t pointer(GLenum name) {
    GLvoid* value = nullptr;
    glGetPointerv(name, &value);
    return reinterpret_cast<std::uintptr_t>(value);
}

void enableAllArrays() {
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        glEnableClientState(array);
}

void expectNoArrays(const char* when, int format) {
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(gltest::enabled(array)) << when << " format " << format << " array " << array;
}

TEST_F(BufferTest, BindDeclaresEachFormatsArraysAndUnbindTurnsAllFourOff) {
    // Zeros are enough: the test queries the declared arrays and draws nothing from them.
    const std::vector<unsigned char> bytes(40 * 4, 0);
    for (const FormatCase& c : formatCases) {
        gfx::Mesh mesh(GL_POINTS, c.format);
        mesh.vertexBuffer = std::make_unique<gfx::VertexBuffer>(4, bytes.data(), GL_STATIC_DRAW_ARB);
        mesh.bind();
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(mesh.vertexBuffer->id));
        EXPECT_TRUE(gltest::enabled(GL_VERTEX_ARRAY)) << c.format;
        EXPECT_EQ(gltest::integer(GL_VERTEX_ARRAY_SIZE), c.vertexSize) << c.format;
        EXPECT_EQ(gltest::integer(GL_VERTEX_ARRAY_TYPE), GL_FLOAT) << c.format;
        EXPECT_EQ(gltest::integer(GL_VERTEX_ARRAY_STRIDE), c.stride) << c.format;
        EXPECT_EQ(pointer(GL_VERTEX_ARRAY_POINTER), 0u) << c.format;
        // Comparing with the sign of the offset checks both directions: declared arrays are on,
        // undeclared ones off. Stride and pointer are queried below only for declared arrays, as
        // the others may hold values from an earlier format.
        EXPECT_EQ(gltest::enabled(GL_NORMAL_ARRAY), c.normal >= 0) << c.format;
        EXPECT_EQ(gltest::enabled(GL_COLOR_ARRAY), c.color >= 0) << c.format;
        EXPECT_EQ(gltest::enabled(GL_TEXTURE_COORD_ARRAY), c.texCoord >= 0) << c.format;
        if (c.normal >= 0) {
            EXPECT_EQ(gltest::integer(GL_NORMAL_ARRAY_STRIDE), c.stride) << c.format;
            EXPECT_EQ(pointer(GL_NORMAL_ARRAY_POINTER), std::uintptr_t(c.normal)) << c.format;
        }
        if (c.color >= 0) {
            EXPECT_EQ(gltest::integer(GL_COLOR_ARRAY_SIZE), 4) << c.format;
            EXPECT_EQ(gltest::integer(GL_COLOR_ARRAY_STRIDE), c.stride) << c.format;
            EXPECT_EQ(pointer(GL_COLOR_ARRAY_POINTER), std::uintptr_t(c.color)) << c.format;
        }
        if (c.texCoord >= 0) {
            EXPECT_EQ(gltest::integer(GL_TEXTURE_COORD_ARRAY_SIZE), 2) << c.format;
            EXPECT_EQ(gltest::integer(GL_TEXTURE_COORD_ARRAY_STRIDE), c.stride) << c.format;
            EXPECT_EQ(pointer(GL_TEXTURE_COORD_ARRAY_POINTER), std::uintptr_t(c.texCoord)) << c.format;
        }
        // Whatever else was switched on meanwhile, unbind leaves no array and no buffer.
        enableAllArrays();
        mesh.unbind();
        expectNoArrays("after unbind", c.format);
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), 0) << c.format;
    }
}

TEST_F(BufferTest, FormatOutsideTheTableBindsTheBufferAndDeclaresNothing) {
    const std::vector<unsigned char> bytes(40, 0);
    // The neighbours on either side of the valid range 0 to 5, and a value far outside it.
    for (int format : {-1, 6, 1000}) {
        gfx::Mesh mesh(GL_POINTS, format);
        mesh.vertexBuffer = std::make_unique<gfx::VertexBuffer>(1, bytes.data(), GL_STATIC_DRAW_ARB);
        mesh.bind();
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(mesh.vertexBuffer->id));
        expectNoArrays("after bind", format);
        mesh.unbind();
        EXPECT_EQ(gltest::integer(GL_ARRAY_BUFFER_BINDING_ARB), 0);
    }
}

TEST_F(BufferTest, IndexBufferIsBoundToTheElementTargetForAnIndexedDraw) {
    // The plane's first three corners as one triangle: only the upper right half of the square.
    gfx::PlaneMesh plane(64, 64, 1);
    // The mesh is built for GL_QUADS; three indices need triangles instead.
    plane.mode = GL_TRIANGLES;
    const GLuint indices[3] = {0, 1, 2};
    plane.indexBuffer = std::make_unique<gfx::IndexBuffer>(3, indices, GL_STATIC_DRAW_ARB);
    // Building the index buffer must leave the element target empty; it is bind that attaches it.
    EXPECT_EQ(gltest::integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
    gltest::screenProjection();
    glTranslatef(200, 200, 0);
    glColor4f(0, 1, 0, 1);
    plane.bind();
    EXPECT_EQ(gltest::integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), static_cast<GLint>(plane.indexBuffer->id));
    plane.draw();
    plane.unbind();
    EXPECT_EQ(gltest::integer(GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB), 0);
    const gltest::Image image = gltest::readBack();
    // With half extent 32, the indices pick offsets (-32, -32), (32, -32) and (32, 32), with y
    // down. Offset (28, -28) lies inside that triangle; (-28, 28) lies in the other half, which
    // would turn green if the indices were ignored and the whole square drawn.
    EXPECT_EQ(image.at(200 + 28, 200 - 28), (gltest::Rgb{0, 255, 0}));
    EXPECT_TRUE(image.at(200 - 28, 200 + 28).black());
}

}  // namespace
