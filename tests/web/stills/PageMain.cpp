// The stills in a page, drawn as it loads; the page's test reads them through these functions,
// which the link exports by name.
#include <vector>

#include "tests/web/stills/SceneStills.h"

namespace {
std::vector<std::vector<unsigned char>> stills;
int hour = 0;
}  // namespace

// How many stills were drawn (0: none could be), each one's name and RGB rows from the top, and
// the hour whose highlight the ball had.
extern "C" int stillCount() { return static_cast<int>(stills.size()); }
extern "C" const char* stillName(int i) { return stillMoments[i].name; }
extern "C" const unsigned char* stillPixels(int i) { return stills[i].data(); }
extern "C" int stillHour() { return hour; }

int main() {
    stills = drawStills(hour);
    return 0;
}
