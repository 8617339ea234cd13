// The composition of the embedded song as text: phrases of one bar, and patterns that name a
// phrase per track and bar. Notation.cpp turns it into pattern cells.
#pragma once

#include <cstdint>
#include <span>

namespace song {

// Instrument numbers of the module, 1-based as in a pattern cell.
enum InstrumentId : std::uint8_t {
    Kick = 1,
    Snare,
    ClosedHat,
    Cymbal,
    Bass,
    Lead,
    Pad,
    Pluck,
};

// One track per channel, in channel order.
enum TrackId { KickTrack, SnareTrack, HatTrack, BassTrack, LeadTrack, EchoTrack, PadLowTrack, PadHighTrack };
constexpr int trackCount = 8;
constexpr int rowsPerBar = 16;
constexpr int barsPerPattern = 4;
constexpr int rowsPerPattern = rowsPerBar * barsPerPattern;

struct TrackStyle {
    const char* name;
    std::uint8_t instrument;  // for notes of phrases that name none
    bool drums;               // phrases are step strings (see Notation.h)
    int panning;              // 0..255 set with each note; -1 keeps the sample's
    int volume;               // 0..64 until a bar entry sets another
};

struct Phrase {
    const char* name;
    const char* text;
    std::uint8_t instrument = 0;  // 0: the track's
};

// Per track, four bar entries separated by spaces (see Notation.h for what an entry may be).
struct PatternText {
    const char* name;
    const char* tracks[trackCount];
};

struct SongText {
    const char* title;    // at most 20 characters
    std::uint16_t speed;  // ticks per row
    std::uint16_t bpm;    // 2.5 / bpm seconds per tick
    std::uint16_t restartPosition;
    std::span<const TrackStyle> tracks;
    std::span<const Phrase> phrases;
    std::span<const PatternText> patterns;
    std::span<const std::uint8_t> orders;
};

const SongText& songText();

}  // namespace song
