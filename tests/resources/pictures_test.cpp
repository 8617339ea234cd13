// The checkers, the arrow and the AUTO SCROLL label, read as the reader shows them (first stored
// row at the top).
#include <gtest/gtest.h>

#include <algorithm>

#include "EmbeddedBitmap.h"

namespace {

using restest::Bitmap;
using restest::Rgb;

struct Tint {
    int id;
    int Rgb::*strongest;
    const char* name;
};

static constexpr Tint tints[] = {{3, &Rgb::r, "red"}, {4, &Rgb::g, "green"}, {5, &Rgb::b, "blue"}};

TEST(Checkers, AreTwoByTwoSquaresOfALightAndADarkShadeOfTheirTint) {
    for (const Tint& t : tints) {
        SCOPED_TRACE(t.name);
        const Bitmap bmp = restest::embeddedBitmap(t.id);
        ASSERT_EQ(bmp.problem, "");
        ASSERT_EQ(bmp.width, 32);
        ASSERT_EQ(bmp.height, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Squares of 16: equal along the diagonals, so the texture repeats seamlessly.
                const Rgb expected = bmp.at(x / 16 == y / 16 ? 0 : 16, 0);
                ASSERT_EQ(bmp.at(x, y), expected) << x << "," << y;
            }
        const Rgb light = bmp.at(0, 0), dark = bmp.at(16, 0);
        EXPECT_GT(light.brightness(), dark.brightness() + 60);
        for (const Rgb& shade : {light, dark}) {
            const int strong = shade.*t.strongest;
            for (int Rgb::*channel : {&Rgb::r, &Rgb::g, &Rgb::b}) {
                if (channel != t.strongest) {
                    EXPECT_GT(2 * strong, 3 * (shade.*channel));
                }
            }
        }
    }
}

TEST(Arrow, PointsUpWithAStemBelowItsHead) {
    const Bitmap bmp = restest::embeddedBitmap(6);
    ASSERT_EQ(bmp.problem, "");
    ASSERT_EQ(bmp.width, 16);
    ASSERT_EQ(bmp.height, 16);
    std::vector<int> widths;  // ink per row, first stored row first
    for (int y = 0; y < 16; ++y) {
        int n = 0;
        for (int x = 0; x < 16; ++x) {
            n += !bmp.at(x, y).black();
            EXPECT_EQ(bmp.at(x, y).black(), bmp.at(15 - x, y).black()) << "not symmetric at " << x << "," << y;
        }
        widths.push_back(n);
    }
    const auto first = std::find_if(widths.begin(), widths.end(), [](int n) { return n > 0; });
    const auto widest = std::max_element(widths.begin(), widths.end());
    const auto last = std::find_if(widths.rbegin(), widths.rend(), [](int n) { return n > 0; }).base() - 1;
    ASSERT_NE(first, widths.end());
    EXPECT_TRUE(std::is_sorted(first, widest + 1)) << "the head widens downwards from its tip";
    EXPECT_LE(*first, 2);
    EXPECT_GE(last - widest, 4) << "a stem below the head";
    for (auto row = widest + 1; row <= last; ++row) {
        EXPECT_GT(*row, 0);
        EXPECT_LE(*row, *widest / 2);
    }
}

TEST(AutoScrollLabel, IsWhiteWordsInAWhiteFrameInABandAcrossTheMiddle) {
    const Bitmap bmp = restest::embeddedBitmap(7);
    ASSERT_EQ(bmp.problem, "");
    ASSERT_EQ(bmp.width, 114);
    ASSERT_EQ(bmp.height, 114);
    int left = 114, right = -1, top = 114, bottom = -1;
    for (int y = 0; y < 114; ++y)
        for (int x = 0; x < 114; ++x) {
            const Rgb p = bmp.at(x, y);
            ASSERT_TRUE(p.black() || p == (Rgb{255, 255, 255}));
            if (!p.black()) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0);
    // The frame: the outline of everything white is white all round.
    for (int x = left; x <= right; ++x) EXPECT_FALSE(bmp.at(x, top).black() || bmp.at(x, bottom).black());
    for (int y = top; y <= bottom; ++y) EXPECT_FALSE(bmp.at(left, y).black() || bmp.at(right, y).black());
    // A band: wide and low, centred vertically, spanning most of the width.
    EXPECT_GT(right - left, 3 * (bottom - top));
    EXPECT_GT(right - left, 90);
    EXPECT_LE(std::abs(top - (113 - bottom)), 1);
    // Words inside: white that touches neither the frame nor the black gap along its inside.
    int inner = 0;
    for (int y = top + 4; y <= bottom - 4; ++y)
        for (int x = left + 4; x <= right - 4; ++x) inner += !bmp.at(x, y).black();
    EXPECT_GT(inner, 200);
    for (int x = left + 3; x <= right - 3; ++x) {
        EXPECT_TRUE(bmp.at(x, top + 3).black()) << "gap under the frame at " << x;
        EXPECT_TRUE(bmp.at(x, bottom - 3).black()) << "gap above the frame at " << x;
    }
    // Upright: the words end in L, whose foot is the rightmost ink, so that ink lies in the lower
    // half of the lettering.
    int textTop = 114, textBottom = -1, rightmost = -1;
    for (int y = top + 3; y <= bottom - 3; ++y)
        for (int x = left + 3; x <= right - 3; ++x)
            if (!bmp.at(x, y).black()) {
                textTop = std::min(textTop, y);
                textBottom = std::max(textBottom, y);
                rightmost = std::max(rightmost, x);
            }
    ASSERT_GE(rightmost, 0);
    for (int y = textTop; y <= textBottom; ++y) {
        if (!bmp.at(rightmost, y).black()) {
            EXPECT_GT(2 * y, textTop + textBottom) << "row " << y;
        }
    }
}

}  // namespace
