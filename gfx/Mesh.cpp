// Declaring a mesh's interleaved arrays to GL, drawing and undoing the declaration.
#include "gfx/Mesh.h"

#include <cstdint>

namespace gfx {

namespace {

// Where `bind` finds each attribute: byte offsets into a record, -1 where the format has none.
struct VertexLayout {
    // Bytes from one record to the next: 40 in the third row is 3 position, 3 normal and 4 colour
    // floats.
    int stride;
    int positionSize;  // components
    int position, normal, color, texCoord;
};

// Indexed by VertexFormat.
// clang-format off
constexpr VertexLayout vertexLayouts[] = {
    {20, 3, 0, -1, -1, 12},
    {24, 3, 0, 12, -1, -1},
    {40, 3, 0, 12, 24, -1},
    {32, 2, 0, -1, 8, 24},
    {28, 3, 0, -1, 12, -1},
    {36, 3, 0, -1, 12, 28},
};
// clang-format on
constexpr int vertexFormatCount = 6;

// While a buffer is bound to the array target, GL reads the pointer argument as a byte offset into
// it.
const GLvoid* at(int offset) { return reinterpret_cast<const GLvoid*>(static_cast<std::uintptr_t>(offset)); }

}  // namespace

// Deleting the buffers calls GL, so the context must still be current here.
Mesh::~Mesh() {
    vertexBuffer.reset();
    indexBuffer.reset();
}

// The vertex buffer must exist, and is bound first because each pointer call records the buffer
// bound at that moment. An unknown format leaves the buffers bound but declares no arrays.
void Mesh::bind() {
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer->id);
    if (indexBuffer) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer->id);
    if (format < 0 || format >= vertexFormatCount) return;
    const VertexLayout& layout = vertexLayouts[format];
    glVertexPointer(layout.positionSize, GL_FLOAT, layout.stride, at(layout.position));
    if (layout.normal >= 0) glNormalPointer(GL_FLOAT, layout.stride, at(layout.normal));
    if (layout.color >= 0) glColorPointer(4, GL_FLOAT, layout.stride, at(layout.color));
    if (layout.texCoord >= 0) glTexCoordPointer(2, GL_FLOAT, layout.stride, at(layout.texCoord));
    glEnableClientState(GL_VERTEX_ARRAY);
    if (layout.normal >= 0) glEnableClientState(GL_NORMAL_ARRAY);
    if (layout.color >= 0) glEnableClientState(GL_COLOR_ARRAY);
    if (layout.texCoord >= 0) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Draws the whole buffer; with indices, the null pointer means offset 0 in the bound index buffer.
void Mesh::draw() {
    if (indexBuffer)
        glDrawElements(mode, indexBuffer->count, GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(mode, 0, vertexBuffer->count);
}

// Turns off all four arrays whatever the format, as disabling one that is already off does
// nothing. An array left on would be read by the next mesh's draw even if its format lacks that
// attribute.
void Mesh::unbind() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (indexBuffer) glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

}  // namespace gfx
