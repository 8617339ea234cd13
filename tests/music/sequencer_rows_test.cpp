// Row starts and ends: speed, pattern delay, jumps, breaks, loops, the end of the song and
// xmSetOrder's request, as the trail of rows played with the ticks each lasted.
#include <atomic>
#include <cctype>
#include <functional>
#include <thread>

#include "sequencer_fixture.h"

namespace {

using seqtest::cell;
using seqtest::LoadedSong;
using xmwriter::Module;

// "position:row x ticks" for the next `rows` rows started, then " end" if the song ended. What
// is left of a row under way is skipped; the last row recorded has started when this returns.
std::string trail(int rows) {
    std::string out;
    std::string current;
    int ticks = 0;
    // The guard bounds the search: after 100,000 ticks without enough rows the text ends in "...",
    // so a player stuck in one row fails the comparison instead of hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
        // Read before advanceTick, which moves the tick on: a tick of 0 here means the coming call
        // starts a row.
        const bool rowStart = xm::song.tick == 0;
        if (!xm::advanceTick()) return out + current + "x" + std::to_string(ticks) + " end";
        if (rowStart) {
            // Nothing is recorded until a row has started within this call, so ticks left over
            // from an earlier row are counted and then dropped when the count goes back to 0.
            if (!current.empty()) {
                out += current + "x" + std::to_string(ticks) + " ";
                // A row's length is known only when the next one starts, so the function returns
                // with one further row begun and one tick of it played. substr drops the closing
                // blank.
                if (--rows == 0) return out.substr(0, out.size() - 1);
            }
            current = std::to_string(xm::song.songPosition) + ":" + std::to_string(xm::song.row);
            ticks = 0;
        }
        ++ticks;
    }
    return out + "...";
}

// Empty patterns for the cases to alter. `tempo` is the number of ticks a row lasts, hence x6 in
// the trails that leave it alone; `orders` gives the pattern number at each position.
Module patterns(int count, int rows, std::vector<std::uint8_t> orders) {
    Module m;
    m.channels = 2;
    m.tempo = 6;
    for (int i = 0; i < count; ++i) m.addPattern(rows);
    m.orders = std::move(orders);
    return m;
}

struct RowCase {
    // Also becomes the test's name with every character but letters and digits turned into '_', so
    // two names must differ in more than punctuation.
    const char* name;
    std::function<Module()> build;
    bool stopAtEnd;
    // The most rows to record. When the song is to end first, this is larger than the rows it has,
    // as 10 for a song of 4.
    int rows;
    const char* trail;
};

// clang-format off
const RowCase rowCases[] = {
    {"speed 0 makes every tick a row",
     [] {
         Module m = patterns(1, 3, {0});
         m.tempo = 0;
         return m;
     },
     false, 5, "0:0x1 0:1x1 0:2x1 0:0x1 0:1x1"},
    {"F00 sets speed 0",
     [] {
         Module m = patterns(1, 4, {0});
         m.tempo = 2;
         // The effect counts for its own row: row 0 lasts 2 ticks at the old speed, row 1 already
         // only one.
         m.patterns[0].at(1, 0) = cell(0, 0, 0, xm::EffectSpeed, 0x00);
         return m;
     },
     false, 4, "0:0x2 0:1x1 0:2x1 0:3x1"},
    {"F03 sets speed 3 from the next tick on",
     [] {
         Module m = patterns(1, 4, {0});
         m.patterns[0].at(0, 1) = cell(0, 0, 0, xm::EffectSpeed, 0x03);
         return m;
     },
     false, 2, "0:0x3 0:1x3"},
    {"EE2 at speed 6 lasts 18 ticks",
     [] {
         Module m = patterns(1, 4, {0});
         // The row is played once and repeated twice, 6 x (1 + 2) = 18 ticks, and the next row is
         // back at 6.
         m.patterns[0].at(0, 0) = cell(0, 0, 0, xm::EffectExtended, 0xE2);
         return m;
     },
     false, 3, "0:0x18 0:1x6 0:2x6"},
    {"B then D: row of D at the position of B",
     [] {
         Module m = patterns(1, 64, {0, 0, 0, 0, 0, 0, 0});
         // Channels are read from left to right. B sets position 5 and row 0, then D changes the
         // row to 10 and leaves the position alone. In the opposite order, the next case, B comes
         // last and puts the row back to 0.
         m.patterns[0].at(0, 0) = cell(0, 0, 0, xm::EffectPositionJump, 0x05);
         m.patterns[0].at(0, 1) = cell(0, 0, 0, xm::EffectPatternBreak, 0x10);
         return m;
     },
     false, 2, "0:0x6 5:10x6"},
    {"D then B: row 0 at the position of B",
     [] {
         Module m = patterns(1, 64, {0, 0, 0, 0, 0, 0, 0});
         m.patterns[0].at(0, 0) = cell(0, 0, 0, xm::EffectPatternBreak, 0x10);
         m.patterns[0].at(0, 1) = cell(0, 0, 0, xm::EffectPositionJump, 0x05);
         return m;
     },
     false, 2, "0:0x6 5:0x6"},
    {"D 0x1F asks for row 25", [] {
         Module m = patterns(1, 64, {0, 0});
         // The high digit counts tens and the low one is added as it is, even above 9: 1 x 10 + 15
         // = 25.
         m.patterns[0].at(0, 0) = cell(0, 0, 0, xm::EffectPatternBreak, 0x1F);
         return m;
     },
     false, 2, "0:0x6 1:25x6"},
    {"D beyond the next pattern's rows goes to row 0",
     [] {
         Module m = patterns(2, 16, {0, 1});
         m.patterns[0].at(0, 0) = cell(0, 0, 0, xm::EffectPatternBreak, 0x20);
         return m;
     },
     false, 3, "0:0x6 1:0x6 1:1x6"},
    {"D on the last position wraps to position 0 without ending",
     [] {
         Module m = patterns(2, 4, {0, 1});
         // A break counts as a jump, not as reaching the end, so stopAtEnd does not stop the song:
         // after 1:1 it goes on at row 2 of position 0.
         m.patterns[1].at(1, 0) = cell(0, 0, 0, xm::EffectPatternBreak, 0x02);
         return m;
     },
     true, 8, "0:0x6 0:1x6 0:2x6 0:3x6 1:0x6 1:1x6 0:2x6 0:3x6"},
    {"B past the end wraps to position 0 without ending",
     [] {
         Module m = patterns(1, 4, {0, 0});
         m.patterns[0].at(1, 1) = cell(0, 0, 0, xm::EffectPositionJump, 0x09);
         return m;
     },
     true, 4, "0:0x6 0:1x6 0:0x6 0:1x6"},
    {"the end with stopAtEnd, after the last row has played",
     [] { return patterns(1, 2, {0, 0}); }, true, 10, "0:0x6 0:1x6 1:0x6 1:1x6 end"},
    {"the end without stopAtEnd goes to the restart position",
     [] {
         Module m = patterns(2, 2, {0, 1, 0});
         m.restartPosition = 1;
         return m;
     },
     false, 9, "0:0x6 0:1x6 1:0x6 1:1x6 2:0x6 2:1x6 1:0x6 1:1x6 2:0x6"},
    {"a restart position out of range restarts at 0",
     [] {
         Module m = patterns(1, 2, {0, 0});
         // 2 is the first value out of range, since the song's positions are 0 and 1.
         m.restartPosition = 2;
         return m;
     },
     false, 6, "0:0x6 0:1x6 1:0x6 1:1x6 0:0x6 0:1x6"},
    {"a pattern of 0 rows plays as one empty row",
     [] {
         Module m = patterns(2, 2, {0, 1, 0});
         m.patterns[1].rows = 0;
         m.patterns[1].omitData = true;
         return m;
     },
     false, 6, "0:0x6 0:1x6 1:0x6 2:0x6 2:1x6 0:0x6"},
    {"E6 loops: E60 marks the row, E62 plays the stretch three times, again next time",
     [] {
         Module m = patterns(1, 4, {0});
         m.tempo = 1;
         m.patterns[0].at(1, 0) = cell(0, 0, 0, xm::EffectExtended, 0x60);
         // E62 goes back twice, so rows 1 and 2 sound three times before row 3. The count is used
         // up by then, and the second pass through the pattern loops just as often.
         m.patterns[0].at(2, 0) = cell(0, 0, 0, xm::EffectExtended, 0x62);
         return m;
     },
     false, 16,
     "0:0x1 0:1x1 0:2x1 0:1x1 0:2x1 0:1x1 0:2x1 0:3x1 0:0x1 0:1x1 0:2x1 0:1x1 0:2x1 0:1x1 0:2x1 0:3x1"},
    {"E6 with the loop row of a longer pattern stays within the rows",
     [] {
         Module m = patterns(2, 8, {0, 1});
         m.tempo = 1;
         // Row 6 was marked in the pattern of 8 rows and has no counterpart in this one of 2. The
         // loop goes to row 0 instead, once, and the song then wraps to position 0.
         m.patterns[1].rows = 2;
         m.patterns[0].at(6, 0) = cell(0, 0, 0, xm::EffectExtended, 0x60);
         m.patterns[1].at(1, 0) = cell(0, 0, 0, xm::EffectExtended, 0x61);
         return m;
     },
     false, 13, "0:0x1 0:1x1 0:2x1 0:3x1 0:4x1 0:5x1 0:6x1 0:7x1 1:0x1 1:1x1 1:0x1 1:1x1 0:0x1"},
};
// clang-format on

class RowStarts : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowStarts, PlayTheRowsInOrder) {
    const RowCase& k = GetParam();
    LoadedSong loaded(k.build(), k.stopAtEnd);
    ASSERT_TRUE(loaded.loaded());
    EXPECT_EQ(trail(k.rows), k.trail);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowStarts, ::testing::ValuesIn(rowCases), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(RowStarts, EndWithStopAtEndChangesNothingAndStaysEnded) {
    LoadedSong loaded(patterns(1, 1, {0}), true);
    ASSERT_TRUE(loaded.loaded());
    // A value other than 0, so that a tick wrongly begun after the end would show in
    // framesLeftInTick, which is cleared below.
    xm::song.samplesPerTick = 500;
    while (xm::advanceTick()) {
    }
    const xm::Song before = xm::song;
    xm::song.framesLeftInTick = 0;
    EXPECT_FALSE(xm::advanceTick());
    EXPECT_EQ(xm::song.framesLeftInTick, 0u);
    EXPECT_EQ(xm::song.songPosition, before.songPosition);
    EXPECT_EQ(xm::song.row, before.row);
    EXPECT_EQ(xm::song.tick, 0u);
    EXPECT_FALSE(xm::advanceTick());
}

// Each trail leaves the following row under way, so a request made between two trails arrives in
// mid-row. The second trail skips the other 5 ticks of row 2, and the jump shows at the row start
// after them.
TEST(RowStarts, SetOrderTakesEffectAtTheNextRowStart) {
    LoadedSong loaded(patterns(1, 8, {0, 0, 0, 0}));
    ASSERT_TRUE(loaded.loaded());
    EXPECT_EQ(trail(2), "0:0x6 0:1x6");
    xm::requestOrder(3);  // during row 2
    EXPECT_EQ(trail(2), "3:0x6 3:1x6");
    xm::requestOrder(200);  // beyond the song: position 0
    EXPECT_EQ(trail(2), "0:0x6 0:1x6");
}

// xmSetOrder runs on the caller's thread while the feed thread plays; a thread sanitizer build
// checks that the two meet only through the request words.
TEST(RowStarts, SetOrderFromAnotherThreadWhilePlaying) {
    Module m = patterns(1, 4, {0, 0, 0, 0, 0, 0});
    // With one tick a row, every advanceTick is a row start and so a moment at which a request can
    // be taken.
    m.tempo = 1;
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    std::atomic<bool> done{false};
    std::thread caller([&done] {
        // The requests run from 0 to 8, so 6, 7 and 8 lie beyond the six positions and are mixed
        // in with valid ones.
        for (int i = 0; i < 2000; ++i) xm::requestOrder(std::uint16_t(i % 9));
        done = true;
    });
    while (!done) {
        ASSERT_TRUE(xm::advanceTick());
        ASSERT_EQ(seqtest::playingFault(), "");
    }
    caller.join();
    // Made after the join, so no request of the other thread can replace it and the next row start
    // must go to position 4.
    xm::requestOrder(4);
    EXPECT_EQ(trail(2), "4:0x1 4:1x1");
}

TEST(RowStarts, SetOrderRevivesASongThatEndedWithStopAtEnd) {
    LoadedSong loaded(patterns(1, 1, {0, 0}), true);
    ASSERT_TRUE(loaded.loaded());
    EXPECT_EQ(trail(5), "0:0x6 1:0x6 end");
    xm::requestOrder(1);
    // Position 1 is the last, so the revived song plays its single row and ends again.
    EXPECT_EQ(trail(2), "1:0x6 end");
}

TEST(RowStarts, FramesOfATickFollowTheBpmAtOnce) {
    Module m = patterns(1, 4, {0});
    m.bpm = 125;
    // Values from 0x20 up set the BPM and not the speed, so the row still has 6 ticks.
    m.patterns[0].at(1, 0) = cell(0, 0, 0, xm::EffectSpeed, 0x7D + 25);  // 150 BPM
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    std::vector<std::uint32_t> frames;
    for (int t = 0; t < 8; ++t) {
        ASSERT_TRUE(xm::advanceTick());
        frames.push_back(xm::song.framesLeftInTick);
    }
    // A tick lasts 48000 x 2.5 / BPM frames: 960 at 125 and 800 at 150. The six ticks of row 0
    // keep the old length, and the first tick of row 1 already has the new one.
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{960, 960, 960, 960, 960, 960, 800, 800}));
}

// Whatever the order list names and whatever rows a request asks for, the row stays within
// the pattern and the position within the song.
TEST(RowStarts, PositionsAndRowsStayInRangeWhateverIsAsked) {
    Module m = patterns(2, 5, {0, 1, 1});
    m.tempo = 1;
    // 0x99 asks for row 9 x 10 + 9 = 99, where the pattern has 5 rows; 0xFF below asks for
    // position 255 in a song of 3.
    m.patterns[0].at(2, 0) = cell(0, 0, 0, xm::EffectPatternBreak, 0x99);
    m.patterns[1].at(4, 1) = cell(0, 0, 0, xm::EffectPositionJump, 0xFF);
    LoadedSong loaded(m);
    ASSERT_TRUE(loaded.loaded());
    xm::song.orders[2] = 250;  // a pattern number with no slot: 64 empty rows
    for (int t = 0; t < 500; ++t) {
        ASSERT_TRUE(xm::advanceTick());
        ASSERT_LT(xm::song.songPosition, xm::song.songLength);
        const std::uint8_t number = xm::song.orders[xm::song.songPosition];
        // A number at or above patternCount must not index `patterns`, so its row limit is the 64
        // of an empty pattern.
        const std::uint32_t rows = number < xm::song.patternCount ? xm::song.patterns[number].rows : 64;
        ASSERT_LT(xm::song.row, rows);
    }
}

}  // namespace
