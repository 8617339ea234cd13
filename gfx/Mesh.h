// The base of the GPU meshes: primitive mode, vertex layout and the buffers that hold it.
#pragma once

#include <memory>

#include "gfx/BufferARB.h"
#include "gfx/VertexFormat.h"

namespace gfx {

class Mesh {
public:
    Mesh(GLenum mode, int format) : mode(mode), format(format) {}
    virtual ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Called in the order bind, draw (once or more), unbind; nothing else touches the array
    // binding or the client arrays in between.
    virtual void draw();
    virtual void bind();
    virtual void unbind();

    GLenum mode;
    int format;  // VertexFormat
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;  // none of this program's meshes has one
};

}  // namespace gfx
