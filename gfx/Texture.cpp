// Textures from the program's bitmap resources.
#include "gfx/Texture.h"

#include <GL/glu.h>

#include "app/Errors.h"
#include "platform/Resources.h"

namespace gfx {

namespace {

constexpr GLenum bgrFormat = 0x80E0;  // GL_BGR_EXT: the bitmap's own byte order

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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The unpack alignment of 4 set with the context skips the rows' padding.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, width, height, bgrFormat, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Texture::~Texture() { glDeleteTextures(1, &id); }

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
