// Selecting cells of the text view and finding addresses in document lines, without GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/AddressCheck.h"
#include "scene/Links.h"
#include "scene/Selection.h"

using scene::Cell;
using scene::Selection;

namespace {

TEST(CellAt, UsesTheTextPassLayoutAndClampsIntoTheDocument) {
    // clang-format off
    struct Case {
        float x, y, scrollY;
        int line, column;
    } cases[] = {
        {8, 0, 0, 0, 0},          // the first glyph's top-left pixel
        {13.9f, 7.9f, 0, 0, 0},   // still the first cell: 6 wide, 8 high
        {14, 8, 0, 1, 1},         // the next column and line
        {8 + 6 * 79, 0, 0, 0, 79},
        {0, 0, 0, 0, 0},          // left margin: column 0
        {100, 20, 0.9f, 2, 15},   // after the opening glide the lines sit just below 1
        {100, 20, -80, 9, 15},    // scrolled a page: line 10 is at y = 0
        {100, -500, 0, 0, 15},    // above the document
        {100, 1e9f, 0, 9, 15},    // below its last line (10 lines)
        {-1e9f, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const Cell cell = scene::cellAt(c.x, c.y, c.scrollY, 10);
        EXPECT_EQ(cell.line, c.line) << c.x << "," << c.y << " at " << c.scrollY;
        EXPECT_EQ(cell.column, c.column) << c.x << "," << c.y << " at " << c.scrollY;
    }
}

Selection between(Cell a, Cell b) {
    Selection s;
    s.standing = true;
    s.anchor = a;
    s.head = b;
    return s;
}

TEST(SelectedText, RunsFromPressToReleaseAcrossLinesInEitherDirection) {
    // Line feeds from the file are not text; a short line ends the run early on it.
    const std::vector<const char*> lines = {"Hello, world\n", "ab\n", "\n", "last line"};
    // clang-format off
    struct Case {
        Cell a, b;
        std::string expected;
    } cases[] = {
        {{0, 0}, {0, 4}, "Hello"},
        {{0, 4}, {0, 0}, "Hello"},                      // dragged backwards
        {{0, 7}, {1, 0}, "world\na"},                   // across a line end
        {{1, 1}, {0, 7}, "world\nab"},
        {{0, 10}, {3, 3}, "ld\nab\n\nlast"},             // an empty line in between
        {{1, 5}, {1, 40}, ""},                         // beyond the end of a short line
        {{3, 5}, {3, 500}, "line"},                    // past the last character
        {{0, 0}, {9, 0}, "Hello, world\nab\n\nlast line"}, // past the last line
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(scene::selectedText(between(c.a, c.b), lines.data(), 4, "\n"), c.expected)
            << c.a.line << ":" << c.a.column << " to " << c.b.line << ":" << c.b.column;
    EXPECT_EQ(scene::selectedText(between({0, 7}, {1, 0}), lines.data(), 4, "\r\n"), "world\r\na");
    Selection none = between({0, 0}, {3, 3});
    none.standing = false;
    EXPECT_EQ(scene::selectedText(none, lines.data(), 4, "\n"), "");
}

TEST(SelectedText, EachByteGoesThroughTheCodePageTable) {
    // Box drawing, shade, a smiley (0x01), 0xFF (shown blank) and a letter above 0x7F.
    const char line[] = "\xC9\xCD\xBB \xB0\x01\xFF\x82";
    const char* lines[] = {line};
    EXPECT_EQ(scene::selectedText(between({0, 0}, {0, 7}), lines, 1, "\n"),
              "\u2554\u2550\u2557 \u2591\u263A\u00A0\u00E9");
}

struct LinkCase {
    const char* line;
    int column;
    std::string address;  // empty: no address there
};

TEST(Links, AddressesAndWhatTheyOpen) {
    // clang-format off
    const LinkCase cases[] = {
        {"see http://example.org/a?b=1&c=2 now", 4, "http://example.org/a?b=1&c=2"},
        {"see http://example.org/a?b=1&c=2 now", 31, "http://example.org/a?b=1&c=2"},
        {"see http://example.org/a?b=1&c=2 now", 3, ""},
        {"see http://example.org/a?b=1&c=2 now", 32, ""},
        {"HTTPS://Example.ORG/x.", 0, "HTTPS://Example.ORG/x"},     // sentence full stop left out
        {"(https://example.org/wiki/A_(b))", 5, "https://example.org/wiki/A_(b)"},
        {"(https://example.org/x)", 5, "https://example.org/x"},      // unmatched bracket left out
        {"visit www.example.com/page, then", 8, "https://www.example.com/page"},
        {"visit www.example.com/page, then", 26, ""},
        {"mail me@example.com.", 5, "mailto:me@example.com"},
        {"mail first.last+tag@mail.example.co.uk", 30, "mailto:first.last+tag@mail.example.co.uk"},
        {"mail first.last+tag@mail.example.co.uk", 5, "mailto:first.last+tag@mail.example.co.uk"},
        {"not an address: me@localhost", 20, ""},
        {"not an address: a@b.c", 16, ""},
        {"not http:// alone", 5, ""},
        {"ftp://example.org", 0, ""},                               // only http and https
        {"javascript:alert(1)", 3, ""},
        {"xhttp://example.org", 2, ""},                              // not at a word's start
        {"awww.example.org", 1, ""},
        {"http://ex\xB0mple.org", 12, ""},                           // bytes above 0x7F end it
        {"http://ex\xB0mple.org", 8, "http://ex"},
        {"http://a.example/\"quoted\"", 3, "http://a.example/"},
        {"two: http://a.example and www.b.example", 30, "https://www.b.example"},
        {"", 0, ""},
    };
    // clang-format on
    for (const LinkCase& c : cases) {
        const scene::Link link = scene::linkAt(c.line, c.column);
        EXPECT_EQ(scene::linkAddress(c.line, link), c.address) << c.line << " at " << c.column;
        // Whatever the scanner finds, the opener would accept it.
        if (!c.address.empty()) {
            EXPECT_TRUE(platform::addressAllowed(c.address.c_str())) << c.address;
        }
    }
}

TEST(Links, TheOpenerTakesOnlyAllowedSchemesAndCharacters) {
    // clang-format off
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org", true},      {"https://example.org/a?b=c#d", true},
        {"mailto:me@example.com", true},   {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},     {"ftp://example.org", false},
        {"https://", false},               {"mailto:", false},
        {"https://a b", false},            {"https://a\nb", false},
        {"https://a\"b", false},           {"https://a`b", false},
        {"https://a|b", false},            {"https://a\xC3\xA9", false},
        {"mailto:-oProxyCommand=x", false}, {"", false},
        {"javascript:alert(1)", false},
    };
    // clang-format on
    for (const auto& [address, allowed] : cases) EXPECT_EQ(platform::addressAllowed(address), allowed) << address;
    EXPECT_FALSE(platform::addressAllowed(nullptr));
    EXPECT_FALSE(platform::addressAllowed(("https://" + std::string(3000, 'a')).c_str()));
}

}  // namespace
