// Where the document's glyphs go, in pixels: read by the reader's text pass and scrolling and by
// zarvik-nfo, whose pictures are held to the reader's frames.
#pragma once

namespace textLayout {

constexpr int cell = 8;        // a glyph's square in the atlas and on the screen
constexpr int advance = 6;     // from one glyph to the next: neighbours overlap by two columns
constexpr int lineHeight = 8;  // from one line to the next
constexpr int margin = 8;      // left of every line

}  // namespace textLayout
