// The reader's view state stepped update by update, as the frame outline drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/Flash.h"
#include "scene/ViewState.h"

using scene::ViewState;

namespace {

constexpr int height = 480;

// Flash opacities drawn after a trigger, one per update, until the flash goes idle.
std::vector<float> drawnOpacities(Flash& flash) {
    std::vector<float> drawn;
    while (flash.active && drawn.size() < 100) {
        flash.step();
        drawn.push_back(flash.alpha);
    }
    return drawn;
}

ViewState restingView(float scrollY) {
    ViewState view;
    scene::resetView(view, height);
    view.scrollY = scrollY;
    view.scrollEasing = false;
    view.autoScroll = false;
    view.sceneTime = 1.5;
    return view;
}

}  // namespace

TEST(Flash, OpacitiesClimbToFifteenSixteenthsAndFallBackToZeroInThirtyOneUpdates) {
    Flash flash(0.0625f);
    flash.trigger();
    const std::vector<float> drawn = drawnOpacities(flash);
    std::vector<float> expected;
    for (int i = 1; i <= 15; ++i) expected.push_back(i / 16.0f);
    for (int i = 15; i >= 0; --i) expected.push_back(i / 16.0f);
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(flash.active);
}

TEST(Flash, MusicCueRevealsTheTextOnceTheClimbHasPeaked) {
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    // Rows before the cue and other positions do nothing.
    scene::musicTrigger(view, flash, 0, 15);
    scene::musicTrigger(view, flash, 1, 14);
    EXPECT_FALSE(flash.active);
    EXPECT_FALSE(view.textShown);

    // Three updates of the cue row: the flash restarts from 0 each time.
    int updates = 0;
    for (int i = 0; i < 3; ++i, ++updates) {
        scene::musicTrigger(view, flash, 1, 15);
        flash.step();
    }
    EXPECT_FLOAT_EQ(flash.alpha, 1 / 16.0f);
    // Counting the cue row's last update as the first of the climb, the sixteenth clears
    // `rising` and the next update reveals.
    int climb = 1;
    while (flash.rising) {
        scene::musicTrigger(view, flash, 1, 16);
        EXPECT_FALSE(view.textShown);
        flash.step();
        ++climb;
    }
    EXPECT_EQ(climb, 16);
    scene::musicTrigger(view, flash, 1, 17);
    EXPECT_TRUE(view.textShown);

    // The cue coming round again after the reveal starts nothing.
    drawnOpacities(flash);
    scene::musicTrigger(view, flash, 1, 15);
    EXPECT_FALSE(flash.active);
}

TEST(Flash, WithoutTheCueNothingIsRevealed) {
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    for (int row = 0; row < 64; ++row) scene::musicTrigger(view, flash, 0, row);
    for (int row = 0; row < 15; ++row) scene::musicTrigger(view, flash, 1, row);
    EXPECT_FALSE(flash.active);
    EXPECT_FALSE(view.textShown);
}

TEST(Flash, UpdatesThatStepOverTheCueRowStillFlashAndRevealAtThePeak) {
    // A few updates a second: row 15 passes between two of them, and the song has moved on to
    // the next position before the climb is over.
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    scene::musicTrigger(view, flash, 1, 11);
    EXPECT_FALSE(flash.active);
    scene::musicTrigger(view, flash, 1, 19);
    EXPECT_TRUE(flash.active);
    EXPECT_FLOAT_EQ(flash.alpha, 0);
    int climb = 0, row = 19;
    while (flash.rising) {
        flash.step();
        ++climb;
        row += 4;
        scene::musicTrigger(view, flash, 1 + row / 64, row % 64);
        EXPECT_EQ(view.textShown, !flash.rising) << "update " << climb;
    }
    EXPECT_EQ(climb, 16) << "not restarted by the later rows";
    EXPECT_TRUE(view.textShown);
    scene::musicTrigger(view, flash, 1, 20);
    EXPECT_TRUE(flash.active);
    EXPECT_LT(flash.alpha, 1) << "falling, not started again";
}

TEST(Flash, ASongThatNeverReachesTheCueIsRevealedWithItsFirstRow) {
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    const scene::MusicCue firstRow{0, 0};
    scene::musicTrigger(view, flash, 1, 15, firstRow);  // the usual cue is no longer one
    EXPECT_FALSE(flash.active);
    scene::musicTrigger(view, flash, 0, 0, firstRow);
    EXPECT_TRUE(flash.active);
    while (flash.rising) {
        flash.step();
        scene::musicTrigger(view, flash, 0, 1, firstRow);
    }
    EXPECT_TRUE(view.textShown);
}

TEST(Flash, SpaceRunsTheCuesFlashNowAndItsPeakReveals) {
    // Away from the cue (song position 0, as before the song gets there), Space starts the same
    // flash; the sixteenth update of its climb clears `rising` and the next update reveals.
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    scene::handleKey(view, flash, 0x20);
    EXPECT_TRUE(flash.active);
    EXPECT_TRUE(flash.rising);
    EXPECT_FLOAT_EQ(flash.alpha, 0);
    int climb = 0;
    while (flash.rising) {
        scene::musicTrigger(view, flash, 0, climb);
        EXPECT_FALSE(view.textShown);
        flash.step();
        ++climb;
        // A second press while it climbs does not restart it.
        scene::handleKey(view, flash, 0x20);
    }
    EXPECT_EQ(climb, 16);
    scene::musicTrigger(view, flash, 0, 16);
    EXPECT_TRUE(view.textShown);
    // Then as after the cue's reveal: the rest of the flash, and no second flash at the cue.
    std::vector<float> rest;
    while (flash.active) {
        flash.step();
        rest.push_back(flash.alpha);
    }
    EXPECT_EQ(rest.size(), 15u);
    scene::musicTrigger(view, flash, 1, 15);
    scene::handleKey(view, flash, 0x20);
    EXPECT_FALSE(flash.active) << "no flash once revealed";
    // The view is the one the cue leaves: gliding in from below with automatic scrolling on.
    EXPECT_TRUE(view.scrollEasing);
    EXPECT_TRUE(view.autoScroll);
    EXPECT_FLOAT_EQ(view.scrollY, static_cast<float>(height + 1));
}

TEST(Flash, F1FlashesOnlyOnceRevealedAndIdleButAlwaysTogglesTheCrossfade) {
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    scene::handleKey(view, flash, 0x70);
    EXPECT_FALSE(flash.active) << "before the reveal";
    EXPECT_TRUE(view.crossfading);

    view.textShown = true;
    scene::handleKey(view, flash, 0x70);
    EXPECT_TRUE(flash.active);
    EXPECT_FALSE(view.crossfading);
    for (int i = 0; i < 5; ++i) flash.step();
    const float climbing = flash.alpha;
    scene::handleKey(view, flash, 0x70);
    EXPECT_FLOAT_EQ(flash.alpha, climbing) << "a running flash is not restarted";
    EXPECT_TRUE(view.crossfading);
}

TEST(Scroll, LinesAreDrawnStrictlyInsideTheScreenBand) {
    struct Case {
        float y;
        bool drawn;
    };
    for (Case c : {Case{-8, false}, Case{-7.5f, true}, Case{height - 0.5f, true}, Case{height, false}})
        EXPECT_EQ(scene::lineVisible(c.y, height), c.drawn) << "y " << c.y;
}

TEST(Scroll, OpeningGlideEndsJustBelowOneWithSixtyLinesOnScreen) {
    ViewState view;
    scene::resetView(view, height);
    view.autoScroll = false;
    int updates = 0;
    while (view.scrollEasing && updates < 1000) {
        scene::scrollStep(view, height, 125);
        ++updates;
    }
    EXPECT_FALSE(view.scrollEasing);
    EXPECT_GT(view.scrollY, 0.87f);
    EXPECT_LE(view.scrollY, 1.0f);
    int drawn = 0, last = -1;
    for (int j = 0; j < 125; ++j) {
        if (scene::lineVisible(view.scrollY + 8.0f * j, height)) {
            ++drawn;
            last = j;
        }
    }
    EXPECT_EQ(drawn, 60);
    EXPECT_EQ(last, 59);
}

TEST(Scroll, KeysWhileGlidingOnlyNudgeAndStopAutomaticScrolling) {
    ViewState view;
    scene::resetView(view, height);
    Flash flash(0.0625f);
    const float before = view.scrollY;
    scene::handleKey(view, flash, 0x28);
    EXPECT_EQ(view.scrollY, before);
    EXPECT_EQ(view.downNudge, 5);
    EXPECT_FALSE(view.autoScroll);
    scene::handleKey(view, flash, 0x21);
    EXPECT_EQ(view.scrollY, before);
    EXPECT_EQ(view.upNudge, 5);
}

TEST(Scroll, KeysAtRestMoveByLinesAndPagesAndWrapBeyondTheEnds) {
    Flash flash(0.0625f);
    const int lines = 125;
    // Exactly at the end: nothing visible, nothing wraps.
    ViewState view = restingView(-8.0f * lines);
    scene::scrollStep(view, height, lines);
    EXPECT_EQ(view.scrollY, -8.0f * lines);
    EXPECT_FALSE(view.scrollEasing);
    // One more line down wraps to the bottom edge and glides.
    scene::handleKey(view, flash, 0x28);
    EXPECT_EQ(view.scrollY, -8.0f * lines - 8);
    scene::scrollStep(view, height, lines);
    EXPECT_EQ(view.scrollY, height + 1);
    EXPECT_TRUE(view.scrollEasing);

    view = restingView(height - 40);
    scene::handleKey(view, flash, 0x21);
    EXPECT_EQ(view.scrollY, height + 40);
    scene::scrollStep(view, height, lines);
    EXPECT_EQ(view.scrollY, height + 1);
    EXPECT_TRUE(view.scrollEasing);

    view = restingView(200);
    scene::handleKey(view, flash, 0x26);
    EXPECT_EQ(view.scrollY, 208);
    scene::handleKey(view, flash, 0x22);
    EXPECT_EQ(view.scrollY, 128);
    scene::scrollStep(view, height, lines);
    EXPECT_EQ(view.scrollY, 128) << "anything from -8N to h stays at rest";
}

TEST(Scroll, AutomaticScrollingMovesFourPixelsPerUpdateOnlyInTheTenthSecond) {
    ViewState view = restingView(0.9f);
    view.autoScroll = true;
    view.sceneTime = 8.99;
    scene::scrollStep(view, height, 125);
    EXPECT_FLOAT_EQ(view.scrollY, 0.9f);
    for (int i = 1; i <= 50; ++i) {
        view.sceneTime = 9 + i * 0.0167;
        scene::scrollStep(view, height, 125);
        EXPECT_FLOAT_EQ(view.scrollY, 0.9f - 4 * i) << "update " << i;
    }
    const float stopped = view.scrollY;
    view.sceneTime = 10.01;
    scene::scrollStep(view, height, 125);
    EXPECT_EQ(view.scrollY, stopped);
}

TEST(Scroll, AutomaticWrapRestartsFromTheBottomEdge) {
    ViewState view = restingView(-8.0f * 10 - 1);
    view.autoScroll = true;
    view.sceneTime = 9.5;
    scene::scrollStep(view, height, 10);
    // h, minus the 4-pixel move, then the glide's first step.
    const float moved = height - 4;
    EXPECT_FLOAT_EQ(view.scrollY, static_cast<float>(moved + (-(0.03 * moved) - 0.1)));
    EXPECT_TRUE(view.scrollEasing);
}

TEST(Scroll, NudgesCreepBackInAboutTwentyFiveUpdates) {
    ViewState view;
    view.downNudge = 5;
    view.upNudge = 5;
    for (int i = 0; i < 25; ++i) scene::nudgeStep(view);
    // Single-precision steps of 0.2 land a hair above or below 0.
    EXPECT_NEAR(view.downNudge, 0, 1e-4);
    EXPECT_EQ(view.upNudge, view.downNudge);
    for (int i = 0; i < 3; ++i) scene::nudgeStep(view);
    EXPECT_LE(view.downNudge, 0);
    EXPECT_GT(view.downNudge, -0.2f - 1e-4f) << "the nudge stops once at or below 0";
}

TEST(Beat, RowsOfEachSixteenRowGroupPushAndRelease) {
    ViewState view;
    const float expected[] = {0.06f, 0.12f, 0.18f};
    for (float e : expected) {
        scene::beatStep(view, 15);
        EXPECT_NEAR(view.beat, e, 1e-5);
    }
    view.beat = 0.03f;
    scene::beatStep(view, 0);
    EXPECT_NEAR(view.beat, -0.02f, 1e-6);
    const float settled = view.beat;
    for (int row : {0, 2, 14, 32, 46}) scene::beatStep(view, row);
    EXPECT_EQ(view.beat, settled);
    scene::beatStep(view, 17);
    EXPECT_NEAR(view.beat, 0.01f, 1e-6);
}

TEST(Bounce, PhaseWrapsAndScalesFollowThePhase) {
    ViewState view;
    view.bouncePhase = 535;
    scene::bounceStep(view);
    EXPECT_EQ(view.bouncePhase, 2);

    struct Case {
        int phaseBefore;
        float x;
    };
    // Phase after the step is 60: 1 - 0.04 - 0.04; 30: 1 - 0.04 + 0.06.
    for (Case c : {Case{53, 0.92f}, Case{23, 1.02f}}) {
        ViewState v;
        v.bouncePhase = c.phaseBefore;
        scene::bounceStep(v);
        EXPECT_NEAR(v.bounceScaleX, c.x, 1e-6) << "phase " << v.bouncePhase;
        EXPECT_EQ(v.bounceScaleX, v.bounceScaleZ);
    }
}

TEST(Bounce, TheBallRisesIntoViewInFortyNineUpdates) {
    ViewState view;
    int updates = 0;
    float previous = view.riseOffset;
    for (int i = 0; i < 100; ++i) {
        scene::bounceStep(view);
        if (view.riseOffset != previous) updates = i + 1;
        previous = view.riseOffset;
    }
    EXPECT_EQ(updates, 49);
    EXPECT_NEAR(view.riseOffset, -0.1f, 1e-4);
}

TEST(Bounce, TableHoldsOneUnevenSineCycle) {
    static float table[scene::bounceTableSize];
    scene::fillBounceTable(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 0);
    EXPECT_FLOAT_EQ(table[180], 1);
    EXPECT_FLOAT_EQ(table[181], 1);
    EXPECT_FLOAT_EQ(table[359], std::sin(static_cast<float>(179 * 0.0174532)));
    EXPECT_GT(table[360], 1e-5f);
    EXPECT_LT(table[360], 2e-5f);
    EXPECT_FLOAT_EQ(table[450], -1);
    EXPECT_FLOAT_EQ(table[539], std::sin(static_cast<float>(359 * 0.0174532)));
    EXPECT_EQ(table[2], table[3]);
}

TEST(Crossfade, StartsInTheTenthSecondAndTakesNinetyOneUpdatesPerFade) {
    ViewState view;
    scene::resetView(view, height);
    view.sceneTime = 8.9;
    scene::crossfadeStep(view);
    EXPECT_EQ(view.fadeStage, 0);

    // The first update at 9 s completes a fade from the initial (0, 1) at once.
    view.sceneTime = 9.0;
    scene::crossfadeStep(view);
    EXPECT_EQ(view.fadeStage, 1);
    EXPECT_EQ(view.fadeOutAlpha, 1);
    EXPECT_EQ(view.fadeInAlpha, 0);
    EXPECT_FALSE(view.crossfading);

    int updates = 0;
    do {
        scene::crossfadeStep(view);
        ++updates;
        view.sceneTime = 9.5;  // the fade goes on into the following seconds
    } while (view.crossfading && updates < 500);
    EXPECT_EQ(updates, 91);
    EXPECT_EQ(view.fadeStage, 2);
}

TEST(Crossfade, StageWrapsAfterTheThirdPair) {
    ViewState view;
    view.fadeStage = 2;
    view.crossfading = true;
    view.fadeOutAlpha = 0.1f;
    view.fadeInAlpha = 0.95f;
    scene::crossfadeStep(view);
    EXPECT_EQ(view.fadeStage, 0);
}

TEST(Lighting, SpecularColourFollowsTheUtcHour) {
    struct Case {
        int hour;
        scene::Rgb rgb;
    };
    for (Case c : {Case{0, {0, 0.6f, 0.6f}}, Case{7, {0, 0.6f, 0.6f}}, Case{8, {0, 0.6f, 0}}, Case{15, {0, 0.6f, 0}},
                   Case{16, {0.6f, 0, 0.6f}}, Case{23, {0.6f, 0, 0.6f}}}) {
        const scene::Rgb got = scene::specularForHour(c.hour);
        EXPECT_EQ(got.red, c.rgb.red) << c.hour;
        EXPECT_EQ(got.green, c.rgb.green) << c.hour;
        EXPECT_EQ(got.blue, c.rgb.blue) << c.hour;
    }
}
