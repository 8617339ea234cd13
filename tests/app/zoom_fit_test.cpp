// Where the enlarged picture goes in a window of any size.
#include <gtest/gtest.h>

#include "app/Zoom.h"

namespace {

TEST(FitPicture, LargestWholeScaleThatFitsCentred) {
    // clang-format off
    struct Case {
        int width, height;
        PictureFit fit;
    } cases[] = {
        {720, 480, {1, 0, 0}},
        {1440, 960, {2, 0, 0}},
        {1439, 960, {1, 359, 240}},     // one pixel short of scale 2
        {1600, 1000, {2, 80, 20}},      // the spare space split on both sides
        {3000, 1000, {2, 780, 20}},     // the lower of the two ratios decides
        {5760, 3840, {8, 0, 0}},
        {9000, 9000, {8, 1620, 2580}},  // never beyond 8
        {700, 400, {1, -10, -40}},      // smaller than the picture: scale 1, cut at the edges
        {0, 0, {1, -360, -240}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const PictureFit fit = fitPicture(c.width, c.height, 720, 480);
        EXPECT_EQ(fit.scale, c.fit.scale) << c.width << "x" << c.height;
        EXPECT_EQ(fit.x, c.fit.x) << c.width << "x" << c.height;
        EXPECT_EQ(fit.y, c.fit.y) << c.width << "x" << c.height;
    }
}

}  // namespace
