// The glyph atlas: cell layout, orientation, the blank cells, the border columns, and the block
// and box-drawing glyphs that must join across cells at the reader's 6-pixel advance.
#include <gtest/gtest.h>

#include <set>

#include "EmbeddedBitmap.h"

namespace {

class Atlas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { atlas = new restest::Bitmap(restest::embeddedBitmap(2)); }
    static void TearDownTestSuite() { delete atlas; }
    void SetUp() override {
        ASSERT_EQ(atlas->problem, "");
        ASSERT_EQ(atlas->width, 128);
        ASSERT_EQ(atlas->height, 128);
    }

    // Pixel (x, y) of glyph c, y = 0 being the glyph's top as the reader shows it: cell row c div 16
    // counted from the first stored row, and the glyph's top row stored first within the cell.
    static bool ink(int c, int x, int y) { return !atlas->at(c % 16 * 8 + x, c / 16 * 8 + y).black(); }

    static std::set<int> rowsInColumn(int c, int x) {
        std::set<int> rows;
        for (int y = 0; y < 8; ++y)
            if (ink(c, x, y)) rows.insert(y);
        return rows;
    }
    static std::set<int> columnsInRow(int c, int y) {
        std::set<int> columns;
        for (int x = 0; x < 8; ++x)
            if (ink(c, x, y)) columns.insert(x);
        return columns;
    }
    static int inkCount(int c) {
        int n = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) n += ink(c, x, y);
        return n;
    }

    static restest::Bitmap* atlas;
};

restest::Bitmap* Atlas::atlas = nullptr;

static constexpr int blankGlyphs[] = {0, 9, 10, 13, 32, 255};

TEST_F(Atlas, IsWhiteOnBlack) {
    for (const restest::Rgb& p : atlas->pixels)
        ASSERT_TRUE(p.black() || p == (restest::Rgb{255, 255, 255})) << p.r << "," << p.g << "," << p.b;
}

TEST_F(Atlas, BlankCellsAreEntirelyBlack) {
    for (int c : blankGlyphs) EXPECT_EQ(inkCount(c), 0) << "glyph " << c;
}

TEST_F(Atlas, BorderColumnsOfEveryCellAreBlack) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_TRUE(rowsInColumn(c, 0).empty()) << "glyph " << c << " column 0";
        EXPECT_TRUE(rowsInColumn(c, 7).empty()) << "glyph " << c << " column 7";
    }
}

TEST_F(Atlas, EveryOtherGlyphHasInkAndADrawingOfItsOwn) {
    std::set<int> blanks(std::begin(blankGlyphs), std::end(blankGlyphs));
    for (int c = 0; c < 256; ++c) {
        if (blanks.count(c)) continue;
        EXPECT_GT(inkCount(c), 0) << "glyph " << c;
        for (int d = 0; d < c; ++d) {
            // The bar is the box-drawing vertical line on purpose, so frames drawn with it join.
            if (blanks.count(d) || (d == '|' && c == 179)) continue;
            bool same = true;
            for (int y = 0; y < 8 && same; ++y)
                for (int x = 0; x < 8 && same; ++x) same = ink(c, x, y) == ink(d, x, y);
            EXPECT_FALSE(same) << "glyphs " << d << " and " << c << " look alike";
        }
    }
}

// Glyphs whose top and bottom differ show that each one is stored upside down, top row first.
TEST_F(Atlas, GlyphsStandUprightWithTheFirstStoredRowAtTheTop) {
    EXPECT_EQ(columnsInRow('_', 7), (std::set<int>{1, 2, 3, 4, 5, 6}));  // underscore at the bottom
    for (int y = 0; y < 7; ++y) EXPECT_TRUE(columnsInRow('_', y).empty());
    EXPECT_GT(columnsInRow('T', 0).size(), columnsInRow('T', 6).size());  // T's bar on top
    EXPECT_GT(columnsInRow('A', 3).size(), columnsInRow('A', 0).size());
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(columnsInRow(223, y).size(), y < 4 ? 6u : 0u) << "upper half block, row " << y;
        EXPECT_EQ(columnsInRow(220, y).size(), y < 4 ? 0u : 6u) << "lower half block, row " << y;
    }
    // Cell order: 'A' (65) sits in cell row 4, column 1 counted from the first stored row.
    EXPECT_FALSE(atlas->at(1 * 8 + 1, 4 * 8 + 6).black());
}

TEST_F(Atlas, BlocksFillColumnsOneToSix) {
    const std::set<int> all = {1, 2, 3, 4, 5, 6};
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(columnsInRow(219, y), all) << "full block, row " << y;
        EXPECT_EQ(columnsInRow(221, y), (std::set<int>{1, 2, 3})) << "left half block, row " << y;
        EXPECT_EQ(columnsInRow(222, y), (std::set<int>{4, 5, 6})) << "right half block, row " << y;
        // The small square spans the full ink width too, so runs of it join into a band.
        EXPECT_EQ(columnsInRow(254, y), y >= 2 && y <= 5 ? all : std::set<int>{}) << "square, row " << y;
    }
}

// Light, medium and dark shade: a quarter, a half and three quarters of the 6 x 8 ink area.
TEST_F(Atlas, ShadesDarkenInQuarters) {
    EXPECT_EQ(inkCount(176), 12);
    EXPECT_EQ(inkCount(177), 24);
    EXPECT_EQ(inkCount(178), 36);
}

// Set side by side at the 6-pixel advance and 8-pixel line pitch, a shade repeats with a period
// finer than the cell, so no seam shows between cells.
TEST_F(Atlas, ShadesTileWithoutSeams) {
    for (int c : {176, 177, 178}) {
        SCOPED_TRACE("glyph " + std::to_string(c));
        auto field = [c](int x, int y) { return ink(c, 1 + x % 6, y % 8); };  // ink columns 1..6
        auto periodic = [&](int dx, int dy) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 18; ++x)
                    if (field(x, y) != field(x + dx, y + dy)) return false;
            return true;
        };
        int across = 1, down = 1;
        while (!periodic(across, 0)) ++across;
        while (!periodic(0, down)) ++down;
        EXPECT_LT(across, 6);
        EXPECT_LT(down, 8);
    }
}

struct Arms {
    int code, up, down, left, right;  // 0 none, 1 single, 2 double
};

// The box-drawing characters by the lines that leave each side of the cell.
// clang-format off
static constexpr Arms boxDrawing[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};
// clang-format on

// Where a line crosses a cell edge: the same place for every glyph, so any two that meet join.
std::set<int> crossing(int weight, int single, int firstOfDouble) {
    if (weight == 0) return {};
    if (weight == 1) return {single};
    return {firstOfDouble, firstOfDouble + 2};
}

TEST_F(Atlas, BoxDrawingLinesReachTheEdgesTheyLeaveBy) {
    // Vertical lines at column 3 (double: 2 and 4) run through rows 0 and 7; horizontal lines at
    // row 3 (double: 2 and 4) run through columns 1 and 6, which meet the neighbour's at 6 apart.
    for (const Arms& a : boxDrawing) {
        SCOPED_TRACE("glyph " + std::to_string(a.code));
        EXPECT_EQ(columnsInRow(a.code, 0), crossing(a.up, 3, 2));
        EXPECT_EQ(columnsInRow(a.code, 7), crossing(a.down, 3, 2));
        EXPECT_EQ(rowsInColumn(a.code, 1), crossing(a.left, 3, 2));
        EXPECT_EQ(rowsInColumn(a.code, 6), crossing(a.right, 3, 2));
    }
}

TEST_F(Atlas, BoxLinesMeetTheTextLines) {
    // The hyphen and the bar sit where the single box lines do, so they can close a frame.
    EXPECT_TRUE(ink('-', 3, 3));
    EXPECT_EQ(rowsInColumn('|', 3), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

}  // namespace
