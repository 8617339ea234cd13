// A run of selected text by cells, as a terminal selects it, and the text it copies. Pure
// arithmetic over the view's layout: the drawing pass and the mouse share these numbers.
#pragma once

#include <functional>
#include <string>

namespace scene {

// The text view's layout, the same numbers the text pass draws with.
constexpr int textLeft = 8;     // x of column 0's left edge
constexpr int cellAdvance = 6;  // pixels between columns
constexpr int lineAdvance = 8;  // pixels between lines

struct Cell {
    int line = 0;
    int column = 0;
};

inline bool operator<(const Cell& a, const Cell& b) { return a.line != b.line ? a.line < b.line : a.column < b.column; }
inline bool operator==(const Cell& a, const Cell& b) { return a.line == b.line && a.column == b.column; }

// The cell under a point of the screen projection; lines and columns past either end are
// clamped into the document (lineCount > 0).
Cell cellAt(float x, float y, float scrollY, int lineCount);

struct Selection {
    bool standing = false;  // a run is selected and drawn
    bool pressed = false;   // the left button is down, the run follows the pointer
    bool dragged = false;   // the pointer left the pressed cell while the button was down
    Cell anchor, head;      // where the press was, where the pointer is
    Cell first() const { return head < anchor ? head : anchor; }
    Cell last() const { return head < anchor ? anchor : head; }
};

// A line's shown length: its bytes without the line feed that ended it in the file.
int shownLength(const char* line);

// The selected columns [begin, end) of `line` (0 <= begin <= end <= shownLength).
struct Span {
    int begin = 0, end = 0;
};
Span selectedSpan(const Selection& selection, int line, const char* text);

// The selected text as UTF-8, each byte through the code-page-437 table, lines joined by
// `lineEnd`. `line(j)` answers line j of lineCount NUL-terminated lines (only the selected ones
// are asked for); `lines` holds them all.
std::string selectedText(const Selection& selection, const std::function<const char*(int)>& line, int lineCount,
                         const char* lineEnd);
std::string selectedText(const Selection& selection, const char* const* lines, int lineCount, const char* lineEnd);

}  // namespace scene
