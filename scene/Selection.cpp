/*
 * Maps pointer positions to text cells, and the stretch between two cells to columns and UTF-8
 * text. selectedText takes each line's columns from selectedSpan, which measures the line with
 * shownLength, so a closing line feed is never selected. No state is kept between calls.
 */
#include "scene/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/Utf8.h"

namespace scene {

Cell cellAt(float x, float y, float scrollY, int lineCount) {
    const float line = std::floor((y - scrollY) / lineAdvance);
    const float column = std::floor((x - textLeft) / cellAdvance);
    Cell cell;
    // Clamped as floats first: a point far off the document must not overflow an int.
    cell.line = static_cast<int>(std::clamp(line, 0.0f, static_cast<float>(std::max(lineCount - 1, 0))));
    // May lie past the line's end; selectedSpan cuts it to the length.
    cell.column = static_cast<int>(std::clamp(column, 0.0f, 1.0e6f));
    return cell;
}

int shownLength(const char* line) {
    const std::size_t length = std::strlen(line);
    return static_cast<int>(length > 0 && line[length - 1] == '\n' ? length - 1 : length);
}

Span selectedSpan(const Selection& selection, int line, const char* text) {
    const Cell first = selection.first(), last = selection.last();
    if (!selection.standing || line < first.line || line > last.line) return {};
    const int length = shownLength(text);
    Span span;
    span.begin = std::min(line == first.line ? first.column : 0, length);
    // The head's cell is included, hence the + 1: columns 1 to 3 give [1, 4).
    span.end = line == last.line ? std::min(last.column + 1, length) : length;
    span.end = std::max(span.end, span.begin);
    return span;
}

std::string selectedText(const Selection& selection, const std::function<const char*(int)>& line, int lineCount,
                         const char* lineEnd) {
    std::string out;
    if (!selection.standing || lineCount <= 0) return out;
    // Lines outside the document are never asked for.
    const int first = std::max(selection.first().line, 0), last = std::min(selection.last().line, lineCount - 1);
    for (int j = first; j <= last; ++j) {
        // Empty lines still add their lineEnd; none follows the last line.
        if (j > first) out += lineEnd;
        const char* text = line(j);
        const Span span = selectedSpan(selection, j, text);
        for (int i = span.begin; i < span.end; ++i) {
            char character[4];
            // Without the cast, bytes above 127 could turn negative.
            out.append(character, utf8ForCp437(static_cast<unsigned char>(text[i]), character));
        }
    }
    return out;
}

std::string selectedText(const Selection& selection, const char* const* lines, int lineCount, const char* lineEnd) {
    return selectedText(
        selection, [lines](int j) { return lines[j]; }, lineCount, lineEnd);
}

}  // namespace scene
