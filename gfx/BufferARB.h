// One GL buffer object, filled once from a list of records and deleted with the object.
#pragma once

#include "app/Errors.h"
#include "gfx/GLExtensions.h"

namespace gfx {

template <GLenum Target>
class BufferARB {
public:
    // Allocates the storage first, then copies the records in; leaves the target unbound.
    template <class Record>
    BufferARB(int count, const Record* records, GLenum usage)
        : id(0), count(count), elementSize(static_cast<int>(sizeof(Record))) {
        glGenBuffersARB(1, &id);
        if (id == 0) throw SimpleError("glGenBuffersARB failed!");
        const GLsizeiptrARB bytes = static_cast<GLsizeiptrARB>(count) * elementSize;
        glBindBufferARB(Target, id);
        glBufferDataARB(Target, bytes, nullptr, usage);
        glBufferSubDataARB(Target, 0, bytes, records);
        glBindBufferARB(Target, 0);
    }
    virtual ~BufferARB() { glDeleteBuffersARB(1, &id); }
    BufferARB(const BufferARB&) = delete;
    BufferARB& operator=(const BufferARB&) = delete;

    GLuint id;
    int count;        // elements
    int elementSize;  // bytes
};

using VertexBuffer = BufferARB<GL_ARRAY_BUFFER_ARB>;
using IndexBuffer = BufferARB<GL_ELEMENT_ARRAY_BUFFER_ARB>;  // 32-bit unsigned indices

}  // namespace gfx
