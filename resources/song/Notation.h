// Turns the song's text (Score.cpp) into pattern cells.
//
// Tone phrases: one token per row, separated by spaces.
//   "C-5", "G#4"   a note (octaves 0..7) with the phrase's instrument and the track's volume
//   "..."          nothing;  "==="  key off;  "^^^"  cut (volume 0)
//   suffix "vNN"   volume 0..64 for this note only;  ":EPP"  effect E (hex digit) with parameter PP (hex)
// Notes under tone portamento (effect 3 or 5) carry no instrument, so that the envelope runs on.
// Drum phrases: one character per row.
//   "x" full, "o" two thirds, "g" ghost (a third), "1".."9" ninths of the track's volume;
//   "r" and "R" full with a retrigger of two or three hits in the row;
//   "C" crash (cymbal, rings out); "O" open hat (cymbal at 60 %, keyed off two rows on).
#pragma once

#include <cstdint>
#include <vector>

#include "Score.h"

namespace song {

struct Cell {
    std::uint8_t note = 0;  // 1..96, 97 key off
    std::uint8_t instrument = 0;
    std::uint8_t volume = 0;  // volume column byte
    std::uint8_t effect = 0;
    std::uint8_t parameter = 0;
};

struct PatternCells {
    std::vector<Cell> cells;  // rowsPerPattern x trackCount, row by row
    Cell& at(int row, int track) { return cells[std::size_t(row * trackCount + track)]; }
};

// Throws std::runtime_error naming the pattern, track and entry that does not parse.
std::vector<PatternCells> composePatterns(const SongText& text);

}  // namespace song
