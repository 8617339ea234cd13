// Clearing to the initial clear colour (black) is the whole frame.
#include "app/PlaceholderScene.h"

#include <GL/gl.h>

bool PlaceholderScene::update(double) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}
