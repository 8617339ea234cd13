/*
 * Enlarges a finished frame through one texture: begin decides whether the frame needs it and sets
 * the viewport to the picture's size, the scene draws, and end copies those pixels out of the back
 * buffer, clears the window and draws them back as one quad. end works from the sizes and fit that
 * begin stored, so the two must enclose the same frame's drawing. The texture is kept from frame
 * to frame until release.
 */
#include "app/Zoom.h"

#include <GL/gl.h>

#include <algorithm>

PictureFit fitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    PictureFit fit;
    if (pictureWidth <= 0 || pictureHeight <= 0) return fit;
    // The divisions drop the fraction: 1920 x 1080 around 720 x 480 gives min(2, 2), so scale 2 at
    // x 240, y 60. A window smaller than the picture gives 0, raised to 1, and the offset turns
    // negative: width 600 puts x at -60.
    fit.scale = std::clamp(std::min(windowWidth / pictureWidth, windowHeight / pictureHeight), minScale, maxScale);
    fit.x = (windowWidth - fit.scale * pictureWidth) / 2;
    fit.y = (windowHeight - fit.scale * pictureHeight) / 2;
    return fit;
}

namespace {
int powerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}
}  // namespace

void ZoomPresenter::begin(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    // A window without area, or of the picture's own size, leaves end nothing to do.
    active_ = windowWidth > 0 && windowHeight > 0 && (windowWidth != pictureWidth || windowHeight != pictureHeight);
    if (!active_) return;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    fit_ = fitPicture(windowWidth, windowHeight, pictureWidth, pictureHeight);
    // The scene draws as in a window of its own size, at the back buffer's lower left.
    glViewport(0, 0, pictureWidth, pictureHeight);
}

void ZoomPresenter::end() {
    if (!active_) return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const int tw = powerOfTwoAtLeast(pictureWidth_), th = powerOfTwoAtLeast(pictureHeight_);
    // 720 x 480 needs 1024 x 512; the storage is made anew only when these rounded sizes change.
    if (texture_ == 0 || tw != textureWidth_ || th != textureHeight_) {
        if (texture_ != 0) glDeleteTextures(1, &texture_);
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, tw, th, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        textureWidth_ = tw;
        textureHeight_ = th;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Sharp pixels: each picture pixel becomes a scale x scale square.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pictureWidth_, pictureHeight_);

    glViewport(0, 0, windowWidth_, windowHeight_);
    // Scissoring would limit the clear as well.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const int w = fit_.scale * pictureWidth_, h = fit_.scale * pictureHeight_;
    // fit_.y counts from the window's top, the viewport from its bottom.
    glViewport(fit_.x, windowHeight_ - fit_.y - h, w, h);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    // glPushAttrib does not save the matrices themselves, so both are pushed separately.
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The picture fills only part of the texture: 720 / 1024 is 0.703125 and 480 / 512 is 0.9375.
    const float s = static_cast<float>(pictureWidth_) / static_cast<float>(tw);
    const float t = static_cast<float>(pictureHeight_) / static_cast<float>(th);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s, 0);
    glVertex2f(1, 0);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(0, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Back to what the scene set: its viewport, clear colour, texture and blending.
    glPopAttrib();
}

void ZoomPresenter::release() {
    if (texture_ != 0) glDeleteTextures(1, &texture_);
    texture_ = 0;
}
