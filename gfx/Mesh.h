// The base of the GPU meshes: primitive mode, vertex layout and the buffers that hold it.
#pragma once

#include <memory>
#include <vector>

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

protected:
    // Between bind and draw, with the vertex buffer bound: `edit` rewrites records of type Record
    // in place, through a write-only mapping, or where the GL has none in `shadow` (the buffer's
    // records, kept from construction), which then replaces the buffer's contents. Nothing is
    // written when the mapping fails.
    template <class Record, class Edit>
    void rewrite(std::vector<Record>& shadow, Edit edit) {
        if (!shadow.empty()) {
            edit(shadow.data());
            glBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(shadow.size() * sizeof(Record)),
                               shadow.data());
            return;
        }
        auto* records = static_cast<Record*>(glMapBufferARB(GL_ARRAY_BUFFER_ARB, GL_WRITE_ONLY_ARB));
        if (records == nullptr) return;
        edit(records);
        glUnmapBufferARB(GL_ARRAY_BUFFER_ARB);
    }
};

}  // namespace gfx
