// The GL test fixture over the platform layer.
#include "tests/support/gl/GLTest.h"

#include <cstdio>
#include <cstring>
#include <ostream>

#include "gfx/GLExtensions.h"
#include "gfx/InitialState.h"
#include "platform/GLContext.h"
#include "platform/Window.h"

namespace gltest {

namespace {
constexpr char className[] = "Zarvik GL test";
}

// The order matters: the pixel format must be set before a context can be made for the window, and
// the GL queries and entry point lookup need that context current. A failed ASSERT returns at
// once, so `window` or `context` may still be null when TearDown runs.
void GLTest::SetUp() {
    ASSERT_TRUE(platform::registerWindowClass(className));
    window = platform::createWindow(className, windowWidth, windowHeight, false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform::setPixelFormat(window));
    context = platform::createGLContext(window);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(platform::makeCurrent(window, context));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    // The trailing space makes the match end with the name, so a longer extension name that merely
    // starts the same does not count.
    ASSERT_NE(std::strstr(extensions, "GL_ARB_vertex_buffer_object "), nullptr);
    ASSERT_TRUE(gfx::fetchBufferEntryPoints());
    gfx::setInitialState();
    glViewport(0, 0, windowWidth, windowHeight);
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLTest::TearDown() {
    // TearDown also runs after a failed SetUp, when there may be no context to ask for errors or
    // to delete.
    if (context != nullptr) {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        platform::releaseCurrent();
        platform::deleteGLContext(context);
    }
    platform::destroyWindow(window);
    platform::unregisterWindowClass(className);
}

void GLTest::releaseContext() { ASSERT_TRUE(platform::releaseCurrent()); }

// A test that called releaseContext must call this before it ends, because TearDown reads the GL
// error from the current context.
void GLTest::restoreContext() { ASSERT_TRUE(platform::makeCurrent(window, context)); }

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    // Without the casts the stream would print the components as characters, not numbers.
    return out << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

Rgb Image::at(int x, int yDown) const {
    // GL stores the bottom row first, so the row is flipped: with height 480, yDown 0 reads stored
    // row 479, at byte (479 * 720 + x) * 3. Coordinates are not checked and must lie inside the
    // image.
    const unsigned char* p = &rgb[(static_cast<std::size_t>(height - 1 - yDown) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

bool Image::writePpm(const char* path) const {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // PPM wants the top row first, so the stored rows go out from last to first.
    for (int y = height - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<std::size_t>(y) * width * 3], 3, width, file);
    return std::fclose(file) == 0;
}

Image readBack() {
    Image image;
    image.width = windowWidth;
    image.height = windowHeight;
    image.rgb.resize(static_cast<std::size_t>(windowWidth) * windowHeight * 3);
    glFinish();
    // Rows are packed without padding, as at() and the buffer size assume for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    return image;
}

DepthImage readDepth() {
    DepthImage image;
    image.width = windowWidth;
    image.height = windowHeight;
    image.depth.resize(static_cast<std::size_t>(windowWidth) * windowHeight);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, image.depth.data());
    return image;
}

void screenProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom and top are swapped to make y grow downwards. With near 0 and far 1, z = 0 lands at
    // depth 0 and z = -1 at depth 1.
    glOrtho(0, windowWidth, windowHeight, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

GLint integer(GLenum name) {
    // Stays -1 when GL rejects the name; the error that GL then records fails the test in
    // TearDown.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

namespace {

template <class Pointer>
Pointer entryPoint(const char* name) {
    return reinterpret_cast<Pointer>(platform::glProcAddress(name));
}

}  // namespace

bool isBuffer(GLuint buffer) {
    // Looked up on the first call and kept for later ones, so that first call needs a current
    // context.
    static const auto isBufferARB = entryPoint<PFNGLISBUFFERARBPROC>("glIsBufferARB");
    return isBufferARB(buffer) == GL_TRUE;
}

GLint bufferSize(GLuint buffer) {
    static const auto getParameter = entryPoint<PFNGLGETBUFFERPARAMETERIVARBPROC>("glGetBufferParameterivARB");
    const GLint previous = integer(GL_ARRAY_BUFFER_BINDING_ARB);
    GLint size = -1;
    // Binding an unused name would create a buffer object, so ask isBuffer first when the name's
    // existence is what is being tested.
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    getParameter(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &size);
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(previous));
    return size;
}

std::vector<unsigned char> bufferBytes(GLuint buffer, std::size_t bytes) {
    static const auto getBufferSubData = entryPoint<PFNGLGETBUFFERSUBDATAARBPROC>("glGetBufferSubDataARB");
    std::vector<unsigned char> data(bytes);
    const GLint previous = integer(GL_ARRAY_BUFFER_BINDING_ARB);
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    // `bytes` must not exceed the buffer's size: GL would then record an error and copy nothing,
    // leaving zeros.
    getBufferSubData(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(bytes), data.data());
    gfx::glBindBufferARB(GL_ARRAY_BUFFER_ARB, static_cast<GLuint>(previous));
    return data;
}

std::vector<unsigned char> bitmapFile(int width, int height, const std::function<Rgb(int, int)>& pixel) {
    // Rounds the row up to a multiple of 4: width 5 gives 15 bytes, stored as 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> file(54 + static_cast<std::size_t>(stride) * height, 0);
    auto put = [&](int at, std::uint32_t value, int count) {
        // Lowest byte first, so 54 in four bytes becomes 54, 0, 0, 0.
        for (int i = 0; i < count; ++i) file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<std::uint32_t>(file.size()), 4);
    // Pixels begin after the 14-byte file header and the 40-byte info header.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, static_cast<std::uint32_t>(stride * height), 4);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const Rgb colour = pixel(x, row);
            unsigned char* p = &file[54 + static_cast<std::size_t>(row) * stride + x * 3];
            // The format stores blue first; padding bytes keep the zeros the vector was filled
            // with.
            p[0] = colour.b;
            p[1] = colour.g;
            p[2] = colour.r;
        }
    return file;
}

}  // namespace gltest
