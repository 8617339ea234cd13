// Volume and panning envelopes: one step per tick, and effect L's jump to a tick.
#include "music/Effects.h"

namespace xm {

namespace {

// The instrument's points and the channel's state of one envelope, seen the same way for both.
struct EnvelopeState {
    const EnvelopePoint* points;
    int count;  // at most the 12 points the record holds
    int sustain;
    int loopStart;
    int loopEnd;
    std::uint8_t type;
    std::uint8_t changeFlag;
    std::int32_t& tick;
    std::int32_t& index;
    std::int32_t& slope;
    std::int32_t& value;
    std::int32_t& output;
    std::uint8_t& finished;
};

EnvelopeState envelopeOf(Channel& c, const Instrument& ins, EnvelopeKind which) {
    const auto clampCount = [](std::uint8_t n) { return n > maxEnvelopePoints ? maxEnvelopePoints : int(n); };
    if (which == EnvelopeKind::Volume) {
        // clang-format off
        return {ins.volumeEnvelope,        clampCount(ins.volumePoints), ins.volumeSustain,
                ins.volumeLoopStart,       ins.volumeLoopEnd,            ins.volumeType,
                ChangeVolume,              c.volumeEnvelopeTick,         c.volumeEnvelopeIndex,
                c.volumeEnvelopeSlope,     c.volumeEnvelopeValue,        c.volumeEnvelopeOutput,
                c.volumeEnvelopeFinished};
        // clang-format on
    }
    // clang-format off
    return {ins.panningEnvelope,        clampCount(ins.panningPoints), ins.panningSustain,
            ins.panningLoopStart,       ins.panningLoopEnd,            ins.panningType,
            ChangePanning,              c.panningEnvelopeTick,         c.panningEnvelopeIndex,
            c.panningEnvelopeSlope,     c.panningEnvelopeValue,        c.panningEnvelopeOutput,
            c.panningEnvelopeFinished};
    // clang-format on
}

// Ticks wrap rather than overflow; an envelope whose points go backwards in x waits for that.
std::int32_t nextTick(std::int32_t tick) { return std::int32_t(std::uint32_t(tick) + 1u); }

// 16.16 per tick from point i to point i + 1; 0 when they share an x.
std::int32_t slopeBetween(const EnvelopePoint& from, const EnvelopePoint& to) {
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    if (dx == 0) return 0;
    return saturate(((std::int64_t(to.y) - from.y) * 65536) / dx);
}

}  // namespace

void stepEnvelope(Channel& channel, const Instrument& instrument, EnvelopeKind which) {
    EnvelopeState e = envelopeOf(channel, instrument, which);
    channel.flags |= e.changeFlag;
    if (e.finished) return;
    if (e.index < 0 || e.index >= e.count) {
        e.output = e.value >> 16;
        e.tick = nextTick(e.tick);
        return;
    }
    if (e.tick != e.points[e.index].x) {
        e.value = saturate(std::int64_t(e.value) + e.slope);
        e.output = e.value >> 16;
        e.tick = nextTick(e.tick);
        return;
    }
    // A loop start beyond the points would leave nowhere to go: such a loop is ignored.
    if ((e.type & EnvelopeLoop) && e.index == e.loopEnd && e.loopStart < e.count) {
        e.index = e.loopStart;
        e.tick = e.points[e.index].x;
    }
    const EnvelopePoint& point = e.points[e.index];
    e.output = point.y;
    if (e.index == e.count - 1) {
        e.finished = 1;
        return;
    }
    if ((e.type & EnvelopeSustain) && e.index == e.sustain && !channel.released) return;
    e.value = saturate(std::int64_t(point.y) * 65536);
    e.slope = slopeBetween(point, e.points[e.index + 1]);
    e.index += 1;
    e.output = e.value >> 16;
    e.tick = nextTick(e.tick);
}

void setEnvelopePosition(Channel& channel, const Instrument& instrument, int tick) {
    EnvelopeState e = envelopeOf(channel, instrument, EnvelopeKind::Volume);
    const int n = e.count;
    if (n == 0) return;
    int i = 0;
    while (i + 1 < n && tick > e.points[i + 1].x) ++i;
    if (i + 1 >= n) {
        e.finished = 1;
        e.output = e.points[n - 1].y;
        return;
    }
    const EnvelopePoint& point = e.points[i];
    e.tick = tick;
    e.slope = slopeBetween(point, e.points[i + 1]);
    e.value = saturate(std::int64_t(point.y) * 65536 + (std::int64_t(tick) - point.x) * e.slope);
    e.output = e.value >> 16;
    e.index = i + 1;
    // The envelope moves on from here, also when it had already finished: a deliberate choice,
    // the reference players (xmp, openmpt123) resume the slope here as well.
    e.finished = 0;
}

}  // namespace xm
