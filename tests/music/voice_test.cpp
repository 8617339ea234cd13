// updateVoice on channel and voice records made in memory: volume and panning products, the
// voice switch on a note start, auto-vibrato, and the step with its limits.
#include <gtest/gtest.h>

#include <cstdint>

#include "music/Effects.h"

namespace {

using xm::Channel;
using xm::Voice;

// Two channels and their four voices, wired as the loader wires them.
class VoiceTest : public ::testing::Test {
protected:
    // updateVoice reads the global song as well as its arguments, so the song is rebuilt before
    // each test. It points into this fixture's arrays, and TearDown clears it before they are
    // gone.
    void SetUp() override {
        xm::song = xm::Song{};
        xm::song.voices = voices;
        xm::song.channels = channels;
        xm::song.channelCount = 2;
        xm::song.globalVolume = 64;
        xm::song.flags = xm::SongLinear;
        for (int c = 0; c < 2; ++c) {
            channels[c] = Channel{};
            // Channel c owns voices 2c and 2c + 1 and points at the one now in use. A note start
            // can move the pointer to the other, so tests read through ch.voice unless they mean a
            // particular voice.
            channels[c].voice = &voices[2 * c];
            voices[2 * c] = Voice{};
            voices[2 * c + 1] = Voice{};
            voices[2 * c].stepWhole = 1;
        }
        sample.length = 100;
        sample.loopLength = 100;
    }
    void TearDown() override { xm::song = xm::Song{}; }

    // A channel whose volume factors are all at full: 64, envelope 64, fadeout 65536.
    Channel& loud(int c = 0) {
        Channel& ch = channels[c];
        ch.volume = 64;
        ch.volumeEnvelopeOutput = 64;
        ch.fadeoutVolume = 65536;
        // 32 is the middle of the envelope's 0 to 64 and leaves the panning where it is.
        ch.panningEnvelopeOutput = 32;
        return ch;
    }

    Voice voices[4];
    Channel channels[2];
    xm::Sample sample{};
};

// The offset is added to the volume before the sum is held to 0..64, so 40 + 24 is full and 64 -
// 64 is silent. The largest values check that the sum does not wrap around: two of 0x7FFFFFFF must
// give 127, not a negative volume and so 0.
struct VolumeCase {
    std::int32_t volume;
    std::int32_t volumeOffset;
    std::int32_t global;
    std::int32_t envelope;
    std::int32_t fadeout;
    std::int32_t expected;
};

// Full factors give 127. Halving any one of them, the fadeout's 32768 included, gives 63, as the
// result is rounded down.
TEST_F(VoiceTest, VolumeIsTheClampedProductShiftedBy35) {
    // clang-format off
    const VolumeCase cases[] = {
        {64, 0, 64, 64, 65536, 127}, {0, 0, 64, 64, 65536, 0},    {64, 0, 0, 64, 65536, 0},
        {64, 0, 64, 0, 65536, 0},    {64, 0, 64, 64, 0, 0},       {65, 0, 64, 64, 65536, 127},
        {200, 0, 64, 64, 65536, 127}, {32, 0, 64, 64, 65536, 63}, {64, 0, 32, 64, 65536, 63},
        {64, 0, 64, 32, 65536, 63},  {64, 0, 64, 64, 32768, 63},  {-5, 0, 64, 64, 65536, 0},
        {64, -64, 64, 64, 65536, 0}, {40, 24, 64, 64, 65536, 127}, {64, 0, 1000, 64, 65536, 127},
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 64, 65536, 127}, {-0x7FFFFFFF, 0, 64, 64, 65536, 0},
    };
    // clang-format on
    for (const VolumeCase& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << k.volume << " " << k.volumeOffset << " " << k.global << " " << k.envelope << " " << k.fadeout);
        Channel& c = loud();
        c.volume = k.volume;
        c.volumeOffset = k.volumeOffset;
        c.volumeEnvelopeOutput = k.envelope;
        c.fadeoutVolume = k.fadeout;
        xm::song.globalVolume = k.global;
        c.flags = xm::ChangeVolume;
        xm::updateVoice(c, nullptr, sample);
        EXPECT_EQ(c.voice->volume, k.expected);
    }
}

TEST_F(VoiceTest, VolumeSplitsByTheVoicePanning) {
    Channel& c = loud();
    // Set on the voice itself, since without ChangePanning the channel's own panning is not used.
    c.voice->panning = 128;
    c.flags = xm::ChangeVolume;
    xm::updateVoice(c, nullptr, sample);
    EXPECT_EQ(c.voice->rightTarget, 63);  // 127 x 128 / 255
    EXPECT_EQ(c.voice->leftTarget, 63);   // 127 x 127 / 255
}

// The envelope moves the panning by (envelope - 32) x (room / 32), where room is 128 less the
// distance from the centre and the division drops the remainder. For 192 and 0 the room is 64, so
// the move is -32 x 2 = -64, to 128. At 255 the room is 1, which gives 0, and the panning stays.
struct PanningCase {
    std::int32_t panning;
    std::int32_t envelope;
    std::int32_t voicePanning;
    std::int32_t right;
    std::int32_t left;
};

TEST_F(VoiceTest, PanningFollowsTheEnvelopeWithinTheRoomLeft) {
    // clang-format off
    const PanningCase cases[] = {
        {128, 64, 255, 127, 0},  // 128 + 32 x 4 = 256: full right
        {128, 32, 128, 63, 63},  {128, 0, 0, 0, 127},   {0, 64, 0, 0, 127},  // 0 is not moved
        {0, 0, 0, 0, 127},       {255, 0, 255, 127, 0}, {192, 0, 128, 63, 63}, {64, 64, 128, 63, 63},
        {300, 32, 255, 127, 0},  {-50, 32, 0, 0, 127},  {128, 500, 255, 127, 0},  // envelope output held to 0..64
    };
    // clang-format on
    for (const PanningCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.panning << " " << k.envelope);
        Channel& c = loud();
        // Two calls in turn: the first stores volume 127 in the voice, the second flags the
        // panning alone. The targets must then come from the volume already stored, with the new
        // panning.
        c.flags = xm::ChangeVolume;
        xm::updateVoice(c, nullptr, sample);
        ASSERT_EQ(c.voice->volume, 127);
        c.panning = k.panning;
        c.panningEnvelopeOutput = k.envelope;
        c.flags = xm::ChangePanning;
        xm::updateVoice(c, nullptr, sample);
        EXPECT_EQ(c.voice->panning, k.voicePanning);
        EXPECT_EQ(c.voice->rightTarget, k.right);
        EXPECT_EQ(c.voice->leftTarget, k.left);
    }
}

TEST_F(VoiceTest, NoteStartSwitchesVoicesAndTheOldOneFadesOut) {
    Channel& c = loud();
    // Full right, so the right target equals the volume and the left one is 0.
    c.panning = 255;
    c.flags = xm::ChangeVolume | xm::ChangePanning | xm::ChangeStartNote;
    c.voice->startOffset = 30;
    xm::updateVoice(c, nullptr, sample);
    // The first note finds a silent voice and stays in it.
    ASSERT_EQ(c.voice, &voices[0]);
    EXPECT_EQ(voices[0].sample, &sample);
    EXPECT_EQ(voices[0].position, 30u);
    // The offset is used up by the note that starts with it; left in place, it would shift a later
    // note too.
    EXPECT_EQ(voices[0].startOffset, 0);
    EXPECT_EQ(voices[0].rightTarget, 127);
    // Stands in for some mixing, so the old voice has a place, a level and a ramp to keep or lose.
    // Current levels are 128 times as fine as targets: 127 x 128 is the level of target 127.
    voices[0].position = 77;
    voices[0].currentRight = 127 * 128;
    voices[0].rampFramesLeft = 5;

    xm::Sample second{};
    // Neither volume nor panning is flagged, so the new voice has to take over both from the old
    // one before that is silenced.
    c.flags = xm::ChangeStartNote;
    xm::updateVoice(c, nullptr, second);
    ASSERT_EQ(c.voice, &voices[1]);
    EXPECT_EQ(voices[1].sample, &second);
    EXPECT_EQ(voices[1].volume, 127);
    EXPECT_EQ(voices[1].panning, 255);
    EXPECT_EQ(voices[1].rightTarget, 127);
    EXPECT_EQ(voices[1].currentRight, 0);  // fades in
    EXPECT_EQ(voices[1].position, 0u);
    EXPECT_EQ(voices[1].stepWhole, voices[0].stepWhole);
    // The old voice keeps sounding where it was, heading for silence.
    EXPECT_EQ(voices[0].sample, &sample);
    EXPECT_EQ(voices[0].position, 77u);
    EXPECT_EQ(voices[0].volume, 0);
    EXPECT_EQ(voices[0].rightTarget, 0);
    EXPECT_EQ(voices[0].leftTarget, 0);
    // The level is left alone, so the fade starts from what is heard; set to 0 here, the note
    // would be cut off at once.
    EXPECT_EQ(voices[0].currentRight, 127 * 128);

    // The third note takes the first voice back, cutting what was left of it.
    c.flags = xm::ChangeStartNote;
    xm::updateVoice(c, nullptr, sample);
    ASSERT_EQ(c.voice, &voices[0]);
    EXPECT_EQ(voices[0].position, 0u);
    EXPECT_EQ(voices[0].currentRight, 0);
    EXPECT_EQ(voices[0].rampFramesLeft, 0);
    // The volume comes from voices[1], the voice just left, and not from the 0 that voices[0] was
    // given when it faded out.
    EXPECT_EQ(voices[0].rightTarget, 127);
    // Channel 1's voices are not touched.
    EXPECT_EQ(voices[2].sample, nullptr);
    EXPECT_EQ(voices[3].sample, nullptr);
}

// The type picks the wave: 0 a sine, 1 a square, 2 a falling ramp, 3 a rising one, and 9 gives the
// same as 3. Halves are rounded down: type 3 at 129 is (129 - 256) / 2 = -63.5, so -64.
struct VibratoCase {
    std::uint8_t type;
    std::int32_t position;
    std::int32_t wave;
};

TEST_F(VoiceTest, AutoVibratoWaveforms) {
    // clang-format off
    const VibratoCase cases[] = {
        {0, 0, 0},    {0, 32, 45},   {0, 64, 64},   {0, 96, 45},  {0, 128, 0},  {0, 192, -64}, {0, 255, -2},
        {1, 0, 64},   {1, 127, 64},  {1, 128, -64}, {1, 255, -64},
        {2, 0, 0},    {2, 64, -32},  {2, 127, -64}, {2, 128, 64}, {2, 255, 0},
        {3, 0, 0},    {3, 64, 32},   {3, 128, 64},  {3, 129, -64}, {3, 255, -1}, {9, 128, 64},
    };
    // clang-format on
    xm::Instrument ins{};
    ins.vibratoDepth = 64;  // d = 64 x w, >> 6 gives w itself
    for (const VibratoCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << int(k.type) << " @ " << k.position);
        ins.vibratoType = k.type;
        // A new channel for each case, without a voice: the vibrato is worked out on the channel
        // alone. With a sweep of 0 it has its full depth from the first call.
        Channel c{};
        c.autoVibratoPosition = k.position;
        xm::updateVoice(c, &ins, sample);
        EXPECT_EQ(c.periodOffset, k.wave);
        EXPECT_TRUE(c.flags & xm::ChangePeriod);
    }
}

TEST_F(VoiceTest, AutoVibratoSweepsInAndAdvancesByTheRate) {
    xm::Instrument ins{};
    ins.vibratoDepth = 64;
    ins.vibratoSweep = 4;
    ins.vibratoRate = 0;
    Channel c{};
    // The peak of the sine, and a rate of 0 holds it there, so the offsets show the sweep alone:
    // 64 x 0/4, 64 x 1/4 and so on up to 64.
    c.autoVibratoPosition = 64;
    std::vector<int> offsets;
    for (int t = 0; t < 7; ++t) {
        // Cleared before each call, so each entry is what that one call added.
        c.periodOffset = 0;
        xm::updateVoice(c, &ins, sample);
        offsets.push_back(c.periodOffset);
    }
    EXPECT_EQ(offsets, (std::vector<int>{0, 16, 32, 48, 64, 64, 64}));
    // The counter stops at the instrument's sweep; the two extra calls did not take it further.
    EXPECT_EQ(c.autoVibratoSweep, 4);

    ins.vibratoRate = 200;
    xm::updateVoice(c, &ins, sample);
    // The position wraps at 256: 264 becomes 8.
    EXPECT_EQ(c.autoVibratoPosition, (64 + 200) & 255);
}

// The step in 32.32 of a frequency, as the mixer reads it.
std::uint64_t stepOf(std::uint64_t hz) { return (hz / 48000 << 32) | ((hz % 48000) << 32) / 48000; }
std::uint64_t stepOf(const Voice& v) { return (std::uint64_t(v.stepWhole) << 32) | v.stepFraction; }

// In linear mode 768 period units are an octave, so 4608 - 768 = 3840 doubles 8363 Hz to 16726. In
// Amiga mode the frequency is 8363 x 1712 / period, so 1712 + 1712 halves it to 4181. A period and
// offset that add up to 0 or less give the lowest frequency, 40 Hz. With 1 and 0x7FFFFFFF the sum
// passes 32 bits and must still give the highest.
struct StepCase {
    bool linear;
    std::int32_t period;
    std::int32_t offset;
    std::uint64_t hz;
};

TEST_F(VoiceTest, StepFromThePeriodWithinTheMixersLimits) {
    // clang-format off
    const StepCase cases[] = {
        {true, 4608, 0, 8363},       {false, 1712, 0, 8363},       {true, 3840, 0, 16726},
        {true, 4608, 768, 16726},    {false, 1712, 1712, 4181},    // the offset raises linear, lowers Amiga pitch
        {true, 0, 0, 40},            {false, 0, 0, 40},            {true, 100, -100, 40},
        {false, -5, 0, 40},          {true, 1, 0, 534749},         {false, 1, 0, 1535999},
        {true, 1, 2000, 1535999},    {true, 0x7FFFFFFF, 0, 40},    {false, 0x7FFFFFFF, 0x7FFFFFFF, 40},
        {true, 1, 0x7FFFFFFF, 1535999},
    };
    // clang-format on
    for (const StepCase& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.linear ? "linear " : "amiga ") << k.period << " + " << k.offset);
        xm::song.flags = k.linear ? xm::SongLinear : 0;
        Channel c{};
        Voice v{};
        // A fresh voice for each case, so a step left by the case before cannot pass for this
        // one's.
        c.voice = &v;
        c.period = k.period;
        c.periodOffset = k.offset;
        xm::updateVoice(c, nullptr, sample);
        EXPECT_EQ(stepOf(v), stepOf(k.hz));
        EXPECT_GT(stepOf(v), 0u);
        // The highest frequency, 1535999 Hz, is one below 32 x 48000, which keeps the step under
        // 32 frames. The lowest, 40 Hz, keeps it above 0, so a voice always moves on.
        EXPECT_LT(stepOf(v), std::uint64_t(32) << 32);
    }
}

TEST_F(VoiceTest, StepOfCFourIsExact) {
    Channel& c = loud();
    c.period = 4608;
    xm::updateVoice(c, nullptr, sample);
    EXPECT_EQ(c.voice->stepWhole, 0u);
    // The exact quotient is about 748308572.8, and the fraction is rounded down.
    EXPECT_EQ(c.voice->stepFraction, 748308572u);  // 8363 x 2^32 / 48000
}

TEST_F(VoiceTest, OnlyTheFlaggedPartsChange) {
    // The channel's factors would give volume 127, so a volume still at 0 after the call shows
    // that the missing flag was respected.
    Channel& c = loud();
    c.period = 4608;
    c.flags = 0;
    Voice before = *c.voice;
    xm::updateVoice(c, nullptr, sample);  // auto-vibrato always flags the period
    EXPECT_EQ(c.voice->volume, before.volume);
    EXPECT_EQ(c.voice->panning, before.panning);
    EXPECT_EQ(c.voice->sample, nullptr);
    EXPECT_NE(c.voice->stepFraction, before.stepFraction);
}

}  // namespace
