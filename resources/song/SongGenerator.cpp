// Writes the embedded song: composes the score, synthesises the samples and saves the XM module.
// Usage: zarvik_song_generator OUTPUT.xm
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

#include "Instruments.h"
#include "Notation.h"
#include "Score.h"
#include "formats/XmWriter.h"

namespace {

// Builds the whole XM module in memory and writes it to the file named on the command line.
// composeModule takes the header values from the score, copies the composed cells into the
// module's patterns, then adds the instruments with their envelopes and freshly synthesised
// samples. Envelopes without points stay switched off. main turns exceptions from any of these
// steps into a message and exit code 1, and a wrong argument count into 2.
xmwriter::Envelope envelopeOf(const song::EnvelopePlan& plan) {
    if (plan.points.empty()) return {};
    std::vector<xmwriter::EnvelopePoint> points;
    for (auto p : plan.points) points.push_back({p.tick, p.value});
    std::uint8_t type = xmwriter::EnvelopeOn;
    if (plan.sustain >= 0) type |= xmwriter::EnvelopeSustain;
    if (plan.loopStart >= 0) type |= xmwriter::EnvelopeLoop;
    // An unused index is -1, which the cast would turn into 255, so it becomes 0 and the type
    // flags tell whether it counts. The pad's panning envelope, with no sustain and loop 0 to 4,
    // passes 0, 0, 4 with the loop flag set.
    return xmwriter::envelope(std::move(points), type, std::uint8_t(std::max(plan.sustain, 0)),
                              std::uint8_t(std::max(plan.loopStart, 0)), std::uint8_t(std::max(plan.loopEnd, 0)));
}

xmwriter::Module composeModule() {
    const song::SongText& text = song::songText();
    xmwriter::Module module;
    module.title = text.title;
    module.trackerName = "zarvik song generator";
    module.channels = song::trackCount;
    module.restartPosition = text.restartPosition;
    module.linear = true;
    module.tempo = text.speed;
    module.bpm = text.bpm;
    module.orders.assign(text.orders.begin(), text.orders.end());

    // The cells are bound by non-const reference because PatternCells::at() is not const.
    for (song::PatternCells& cells : song::composePatterns(text)) {
        xmwriter::Pattern& pattern = module.addPattern(song::rowsPerPattern);
        for (int row = 0; row < song::rowsPerPattern; ++row)
            for (int track = 0; track < song::trackCount; ++track) {
                const song::Cell& c = cells.at(row, track);
                pattern.at(row, track) = {c.note, c.instrument, c.volume, c.effect, c.parameter};
            }
    }

    // Table order fixes the numbering: cells refer to instruments from 1, so the first plan must
    // be Kick, the second Snare and so on as in InstrumentId.
    for (const song::InstrumentPlan& plan : song::instrumentPlans()) {
        xmwriter::Instrument& instrument = module.addInstrument();
        instrument.name = plan.name;
        instrument.volumeEnvelope = envelopeOf(plan.volumeEnvelope);
        instrument.panningEnvelope = envelopeOf(plan.panningEnvelope);
        instrument.fadeout = plan.fadeout;
        instrument.vibratoType = plan.vibratoType;
        instrument.vibratoSweep = plan.vibratoSweep;
        instrument.vibratoDepth = plan.vibratoDepth;
        instrument.vibratoRate = plan.vibratoRate;

        song::SynthSample made = plan.make();
        // Moves just the sample values out of made; its name, tuning and loop fields are still
        // read below.
        xmwriter::Sample& sample = instrument.addSample(std::move(made.values), made.is16Bit);
        sample.name = made.name;
        sample.volume = plan.volume;
        sample.panning = plan.panning;
        sample.relativeNote = made.relativeNote;
        sample.finetune = made.finetune;
        // A length of 0 marks a one-shot such as the kick, whose loop fields keep their defaults.
        if (made.loopLength > 0) {
            sample.loopType = xmwriter::LoopForward;
            sample.loopStart = made.loopStart;
            sample.loopLength = made.loopLength;
        }
    }
    return module;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.xm\n", argv[0]);
        return 2;
    }
    try {
        // Composed before the output is opened, so a fault in the score leaves an existing file
        // untouched.
        const std::vector<std::uint8_t> image = xmwriter::write(composeModule());
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        // One check covers opening, writing and flushing, because a stream that has failed stays
        // failed.
        if (!out.flush()) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
            // Closed first, since Windows does not delete a file that is still open this way.
            out.close();
            std::remove(argv[1]);  // no half-written module for the build to take as current
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
