// The numbers of the program's resources: the generator writes them, the reader, zarvik-nfo and
// the tests ask for them. Bitmaps and raw data are numbered apart (the type tells them apart).
#pragma once

namespace resource {

// Bitmaps.
constexpr int atlas = 2;  // the glyph atlas
constexpr int checkerRed = 3;
constexpr int checkerGreen = 4;
constexpr int checkerBlue = 5;
constexpr int arrow = 6;
constexpr int autoScroll = 7;

// Raw data.
constexpr int song = 1;
// The program's icon (an .ico file).
constexpr int icon = 1;

}  // namespace resource
