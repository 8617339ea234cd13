// Textures from the program's bitmap resources.
#include "gfx/Texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/Errors.h"
#include "platform/GLContext.h"
#include "platform/Resources.h"

namespace gfx {

namespace {

constexpr GLenum bgrFormat = 0x80E0;   // GL_BGR_EXT: the bitmap's own byte order
constexpr GLint clampToEdge = 0x812F;  // GL_CLAMP_TO_EDGE: GL_CLAMP's texels under nearest filtering

// The size the mipmap builder gives a side: the power of two nearest on a doubling scale (from one
// and a half times a power up, the next one).
int builderSide(int side) {
    int power = 1;
    while (power <= side / 2) power *= 2;
    return side >= power + power / 2 ? power * 2 : power;
}

// Level 0 alone, in RGB order, for a GL without the mipmap builder, BGR uploads or GL_CLAMP. With
// nearest filtering no other level is ever sampled. A side that is no power of two is scaled as
// the builder scales it: each texel the average of the source pixels under it, weighted by how much
// of each it covers, cut down to a whole level.
void uploadLevelZero(const void* pixels, int width, int height) {
    // The builder makes nothing of an empty picture either; the texture stays incomplete.
    if (width <= 0 || height <= 0) return;
    const std::size_t row = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const auto* bgr = static_cast<const unsigned char*>(pixels);
    const int w = builderSide(width), h = builderSide(height);
    const float sx = static_cast<float>(width) / static_cast<float>(w),
                sy = static_cast<float>(height) / static_cast<float>(h);
    // Rows of three bytes a texel, padded to four bytes as the unpack alignment expects.
    const std::size_t outRow = (static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3};
    std::vector<unsigned char> rgb(outRow * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const float y0 = static_cast<float>(y) * sy, y1 = y0 + sy;
        for (int x = 0; x < w; ++x) {
            const float x0 = static_cast<float>(x) * sx, x1 = x0 + sx;
            float sum[3] = {0, 0, 0};
            for (int j = static_cast<int>(y0); j < height && static_cast<float>(j) < y1; ++j) {
                const float cy = std::min(y1, static_cast<float>(j + 1)) - std::max(y0, static_cast<float>(j));
                for (int i = static_cast<int>(x0); i < width && static_cast<float>(i) < x1; ++i) {
                    const float cover =
                        cy * (std::min(x1, static_cast<float>(i + 1)) - std::max(x0, static_cast<float>(i)));
                    const unsigned char* p = bgr + static_cast<std::size_t>(j) * row + static_cast<std::size_t>(i) * 3;
                    for (int c = 0; c < 3; ++c) sum[c] += cover * static_cast<float>(p[2 - c]);
                }
            }
            unsigned char* out = &rgb[static_cast<std::size_t>(y) * outRow + static_cast<std::size_t>(x) * 3];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(std::min(255.0f, sum[c] / (sx * sy)));
        }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
}

GLuint whiteTexture = 0;

struct BitmapDeleter {
    void operator()(platform::Bitmap* bitmap) const { platform::deleteBitmap(bitmap); }
};

}  // namespace

Texture::Texture(const void* pixels, int width, int height, GLint wrap) : id(0), width(width), height(height) {
    glGenTextures(1, &id);
    if (id == 0) throw SimpleError("glGenTextures failed!");
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    const bool builder = platform::glFeatures().mipmapBuilder;
    if (!builder && wrap == GL_CLAMP) wrap = clampToEdge;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The unpack alignment of 4 set with the context skips the rows' padding.
    if (builder)
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, width, height, bgrFormat, GL_UNSIGNED_BYTE, pixels);
    else
        uploadLevelZero(pixels, width, height);
    unbindTexture();
}

Texture::~Texture() { glDeleteTextures(1, &id); }

void unbindTexture() {
    if (platform::glFeatures().textureZeroUntextured) {
        glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    if (whiteTexture == 0) {
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTexture);
        glBindTexture(GL_TEXTURE_2D, whiteTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampToEdge);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampToEdge);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
}

std::unique_ptr<Texture> loadTexture(int resourceId, GLint wrap) {
    // The bitmap goes away on every path, also when the texture throws.
    std::unique_ptr<platform::Bitmap, BitmapDeleter> bitmap(platform::loadBitmap(resourceId));
    if (!bitmap) throw SimpleError("Can't load bitmap from resource");
    platform::BitmapInfo info{};
    if (!platform::getBitmapInfo(bitmap.get(), info)) throw SimpleError("GetObject failed!");
    // The upload reads three bytes a pixel; any other depth would be read past its end.
    if (info.bitsPerPixel != 24) throw SimpleError("Can't load bitmap from resource");
    return std::make_unique<Texture>(info.pixels, info.width, info.height, wrap);
}

}  // namespace gfx
