// Envelope steps and effect L's jump, on instrument and channel records made in memory.
#include <gtest/gtest.h>

#include <vector>

#include "music/Effects.h"

namespace {

using xm::Channel;
using xm::EnvelopeKind;
using xm::Instrument;

// The sustain and loop arguments are indices into the points, not ticks.
Instrument volumeEnvelope(std::vector<xm::EnvelopePoint> points, std::uint8_t type, std::uint8_t sustain = 0,
                          std::uint8_t loopStart = 0, std::uint8_t loopEnd = 0) {
    Instrument ins{};
    // The instrument has room for 12 points, so the copy stops there.
    for (std::size_t i = 0; i < points.size() && i < 12; ++i) ins.volumeEnvelope[i] = points[i];
    ins.volumePoints = std::uint8_t(points.size());
    ins.volumeType = type;
    ins.volumeSustain = sustain;
    ins.volumeLoopStart = loopStart;
    ins.volumeLoopEnd = loopEnd;
    return ins;
}

// The channel keeps its place between calls, so a second call carries on where the first stopped.
std::vector<int> outputs(Channel& c, const Instrument& ins, int ticks) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
        xm::stepEnvelope(c, ins, EnvelopeKind::Volume);
        out.push_back(c.volumeEnvelopeOutput);
    }
    return out;
}

constexpr std::uint8_t on = xm::EnvelopeOn;
constexpr std::uint8_t sustain = xm::EnvelopeOn | xm::EnvelopeSustain;
constexpr std::uint8_t loop = xm::EnvelopeOn | xm::EnvelopeLoop;

TEST(Envelope, FallingSegmentInterpolatesThenFinishes) {
    const Instrument ins = volumeEnvelope({{0, 64}, {10, 0}}, on);
    Channel c{};
    EXPECT_EQ(outputs(c, ins, 1), std::vector<int>{64});
    // The slope is in 1/65536ths per tick: -64 * 65536 / 10 = -419430.4, cut to -419430.
    EXPECT_EQ(c.volumeEnvelopeSlope, -419430);
    // Fractions are dropped: 57.6 shows as 57 and 51.2 as 51. After tick 10 the last point's value
    // stays.
    EXPECT_EQ(outputs(c, ins, 12), (std::vector<int>{57, 51, 44, 38, 32, 25, 19, 12, 6, 0, 0, 0}));
    EXPECT_EQ(c.volumeEnvelopeFinished, 1);
    EXPECT_TRUE(c.flags & xm::ChangeVolume);
}

TEST(Envelope, SustainHoldsUntilKeyOffThenContinues) {
    const Instrument ins = volumeEnvelope({{0, 64}, {4, 32}, {8, 0}}, sustain, 1);
    Channel c{};
    EXPECT_EQ(outputs(c, ins, 9), (std::vector<int>{64, 56, 48, 40, 32, 32, 32, 32, 32}));
    c.released = 1;
    // The sustain value shows once more after the release, then the fall of 8 a tick resumes.
    EXPECT_EQ(outputs(c, ins, 6), (std::vector<int>{32, 24, 16, 8, 0, 0}));
    EXPECT_EQ(c.volumeEnvelopeFinished, 1);
}

TEST(Envelope, LoopJumpsToItsStartAndNeverShowsItsEndPoint) {
    const Instrument ins = volumeEnvelope({{0, 0}, {2, 64}, {4, 16}}, loop, 0, 0, 2);
    Channel c{};
    // The end point's 16 would come at tick 4, but the start's 0 takes its place, so the loop
    // repeats every 4 ticks.
    EXPECT_EQ(outputs(c, ins, 11), (std::vector<int>{0, 32, 64, 40, 0, 32, 64, 40, 0, 32, 64}));
    EXPECT_EQ(c.volumeEnvelopeFinished, 0);
}

TEST(Envelope, OnePointLoopDoesNotHold) {
    const Instrument ins = volumeEnvelope({{0, 64}, {4, 32}, {8, 0}}, loop, 0, 1, 1);
    Channel c{};
    // The loop's start and end are both point 1, yet the envelope passes its 32 and runs to the
    // end.
    EXPECT_EQ(outputs(c, ins, 11), (std::vector<int>{64, 56, 48, 40, 32, 24, 16, 8, 0, 0, 0}));
    EXPECT_EQ(c.volumeEnvelopeFinished, 1);
}

TEST(Envelope, PanningEnvelopeUsesItsOwnFieldsAndFlag) {
    Instrument ins{};
    ins.panningEnvelope[0] = {0, 0};
    ins.panningEnvelope[1] = {2, 64};
    ins.panningPoints = 2;
    ins.panningType = on;
    Channel c{};
    // A marker value: stepping the panning envelope must leave it alone.
    c.volumeEnvelopeOutput = 64;
    for (int expected : {0, 32, 64}) {
        xm::stepEnvelope(c, ins, EnvelopeKind::Panning);
        EXPECT_EQ(c.panningEnvelopeOutput, expected);
    }
    // Compared whole, so a volume flag set by mistake would fail too.
    EXPECT_EQ(c.flags, xm::ChangePanning);
    EXPECT_EQ(c.volumeEnvelopeOutput, 64);
}

// Counts and loop points the loader does not check: the envelope stays within its 12 points.
TEST(Envelope, BadCountsAndLoopPointsStayWithinThePoints) {
    std::vector<xm::EnvelopePoint> points;
    for (int i = 0; i < 12; ++i) points.push_back({std::uint16_t(i), std::uint16_t(i * 5)});
    Instrument many = volumeEnvelope(points, on);
    // The count claims 200 points where 12 exist; the run has to end on the twelfth, whose value
    // is 11 * 5 = 55.
    many.volumePoints = 200;
    Channel c{};
    outputs(c, many, 20);
    EXPECT_EQ(c.volumeEnvelopeFinished, 1);
    EXPECT_EQ(c.volumeEnvelopeOutput, 55);

    // A loop whose start lies beyond the points is no loop.
    Instrument badLoop = volumeEnvelope({{0, 64}, {2, 0}, {4, 32}}, loop, 0, 40, 1);
    Channel d{};
    // The loop is ignored, so the envelope climbs to its last point, 32, and stays.
    EXPECT_EQ(outputs(d, badLoop, 6), (std::vector<int>{64, 32, 0, 16, 32, 32}));
}

// x going backwards and y far above 64: nothing overflows, and the voice volume made from
// whatever comes out stays within 0..127.
TEST(Envelope, WildPointsDoNotOverflow) {
    const Instrument ins =
        volumeEnvelope({{5, 65535}, {0, 0}, {1, 65535}, {0, 65535}}, sustain | xm::EnvelopeLoop, 3, 1, 3);
    xm::song.globalVolume = 64;
    xm::Voice voice{};
    Channel c{};
    // updateVoice writes its result through this pointer, so it must be set before the loop.
    c.voice = &voice;
    c.volume = 64;
    c.fadeoutVolume = 65536;
    // Shows that the voice reaches the upper limit at least once; a voice that stayed silent would
    // pass the range checks as well.
    bool loud = false;
    for (int t = 0; t < 5000; ++t) {
        xm::stepEnvelope(c, ins, EnvelopeKind::Volume);
        xm::updateVoice(c, &ins, xm::emptySample);
        ASSERT_GE(voice.volume, 0);
        ASSERT_LE(voice.volume, 127);
        loud = loud || voice.volume == 127;
    }
    EXPECT_TRUE(loud);
    // The song is global, so it is reset for the tests that follow.
    xm::song = xm::Song{};
}

struct PositionCase {
    int tick;
    int output;
    int index;
    int finished;
};

TEST(Envelope, EffectLSetsTheEnvelopeToATick) {
    const Instrument ins = volumeEnvelope({{0, 64}, {10, 0}, {20, 32}}, on);
    // Tick 10 still counts as the end of the first segment, index 1. The second slope, 209715.2,
    // is cut to 209715, so tick 15 gives 15 and not 16, and tick 20 gives 31. Past the last point
    // the envelope takes its 32 and is finished, with index 0.
    const PositionCase cases[] = {
        {0, 64, 1, 0}, {5, 32, 1, 0}, {10, 0, 1, 0}, {15, 15, 2, 0}, {20, 31, 2, 0}, {21, 32, 0, 1}, {255, 32, 0, 1},
    };
    for (const PositionCase& k : cases) {
        SCOPED_TRACE(k.tick);
        Channel c{};
        xm::setEnvelopePosition(c, ins, k.tick);
        EXPECT_EQ(c.volumeEnvelopeOutput, k.output);
        EXPECT_EQ(c.volumeEnvelopeIndex, k.index);
        EXPECT_EQ(c.volumeEnvelopeFinished, k.finished);
        // A finished envelope is not held to any tick, so the tick is checked only while it runs.
        if (!k.finished) {
            EXPECT_EQ(c.volumeEnvelopeTick, k.tick);
        }
    }
}

TEST(Envelope, AfterEffectLTheEnvelopeRunsOnFromThatTick) {
    const Instrument ins = volumeEnvelope({{0, 64}, {10, 0}}, on);
    Channel c{};
    // Starts as finished, so the outputs below move only if the jump clears that state.
    c.volumeEnvelopeFinished = 1;
    xm::setEnvelopePosition(c, ins, 5);
    // The jump has already set tick 5's 32, so the first step gives tick 6: 64 - 38.4 = 25.6,
    // shown as 25.
    EXPECT_EQ(outputs(c, ins, 6), (std::vector<int>{25, 19, 12, 6, 0, 0}));
}

}  // namespace
