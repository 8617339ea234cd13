// Stands in for the reader scene until it exists: clears the screen every frame.
#pragma once

#include "app/Scene.h"

class PlaceholderScene final : public Scene {
public:
    bool update(double dt) override;
    void initGL() override {}
    void releaseGL() override {}
    void onKey(int) override {}
};
