// Test support for drawing code: a hidden window with a real GL context in the state the render
// thread sets up, and ways to read back what the GPU holds and what it drew.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/Errors.h"

namespace platform {
class Window;
}

namespace gltest {

constexpr int windowWidth = 720;
constexpr int windowHeight = 480;

// One window and context per test (ctest runs each test in its own process); the buffer entry
// points are fetched. TearDown fails the test if GL recorded an error.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops and restores the current context, for calls that must find none.
    void releaseContext();
    void restoreContext();

    platform::Window* window = nullptr;
    void* context = nullptr;
};

struct Rgb {
    unsigned char r, g, b;
    bool operator==(const Rgb&) const = default;
    bool black() const { return r == 0 && g == 0 && b == 0; }
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// The back buffer (the offscreen driver has no other), rows from the top of the window.
class Image {
public:
    Rgb at(int x, int yDown) const;
    bool writePpm(const char* path) const;  // for looking at a render by hand

    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};
Image readBack();

// Depth values of the back buffer, rows from the top.
class DepthImage {
public:
    float at(int x, int yDown) const { return depth[(height - 1 - yDown) * width + x]; }

    int width = 0, height = 0;
    std::vector<float> depth;
};
DepthImage readDepth();

// The reader's pixel projection: origin top-left, y down, depth 0..1; identity modelview.
void screenProjection();

GLint integer(GLenum name);
bool enabled(GLenum capability);

// Whether `buffer` names a buffer object, and its size in bytes.
bool isBuffer(GLuint buffer);
GLint bufferSize(GLuint buffer);

// What a buffer object holds, read through the array target (whose binding is restored).
std::vector<unsigned char> bufferBytes(GLuint buffer, std::size_t bytes);
template <class Record>
std::vector<Record> bufferRecords(GLuint buffer, int count) {
    const std::vector<unsigned char> bytes = bufferBytes(buffer, sizeof(Record) * count);
    std::vector<Record> records(count);
    if (count > 0) std::memcpy(records.data(), bytes.data(), bytes.size());
    return records;
}

// The message of the SimpleError that `call` throws; empty when it throws none.
template <class Call>
std::string simpleErrorMessage(Call call) {
    try {
        call();
    } catch (const SimpleError& error) {
        return error.what();
    }
    return {};
}

// A .bmp file as the resource table holds one: 24 bits, bottom-up, rows padded to 4 bytes.
// `pixel(x, storedRow)` gives the colour of column x of the stored row (0 = first in memory).
std::vector<unsigned char> bitmapFile(int width, int height, const std::function<Rgb(int, int)>& pixel);

}  // namespace gltest
