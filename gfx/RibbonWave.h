// The ribbon's columns and the y of its waving edge, shared by the ribbon and its cover so that
// both hold the very same floats.
#pragma once

#include <cmath>
#include <vector>

#include "gfx/TunedPi.h"

namespace gfx {

// x of each column: from -length/2 in steps of `step` while not past length/2, sums in floats.
inline std::vector<float> ribbonColumns(int length, float step) {
    const float half = static_cast<float>(length) * 0.5f;
    std::vector<float> columns;
    for (float x = -half; x <= half;) {
        columns.push_back(x);
        const float next = x + step;
        // A step that does not move x (zero, negative, or lost in rounding) would never end.
        if (!(next > x)) break;
        x = next;
    }
    return columns;
}

// The waving edge's y at the top record with index `record` (twice the column) for `phase`.
inline float ribbonTop(float phase, int record, float amplitude, float height) {
    const float a = static_cast<float>((static_cast<double>(phase + phase) + record) * double(tunedPi) / 180.0);
    const float s = static_cast<float>(std::sin(static_cast<double>(a)));
    const float c = static_cast<float>(std::cos(static_cast<double>(a)));
    return s * c * amplitude + height;
}

}  // namespace gfx
