// The reader scene at a few fixed moments, drawn into a window of the scene's size and read back,
// for holding the page's GL (WebGL and the fixed-function emulation) to the native one. The song
// does not play, so the scene sees position 0 throughout; each moment starts from a fresh scene,
// is set up through the scene's keys and view, and is stepped by whole frames of 1/60 s.
#pragma once

#include <vector>

#include "tests/support/scene/SceneMoments.h"

constexpr int stillWidth = 720, stillHeight = 480;

using scenetest::Moment;

extern const Moment* const stillMoments;
extern const int stillMomentCount;

// Every moment's RGB rows from the top, in the order of stillMoments; none when no window or GL
// context could be made. `hour`: the UTC hour the ball's highlight was picked by.
std::vector<std::vector<unsigned char>> drawStills(int& hour);
