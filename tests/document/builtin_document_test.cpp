// The built-in document's layout, the code-page-437 table and the step that converts the source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "TempFolder.h"
#include "document/BuiltinDocument.h"
#include "document/Cp437.h"

namespace {

// Copies the line up to its zero byte, so size() is its width in bytes. The index is not checked
// and must stay below builtinDocumentLineCount.
std::string line(std::size_t i) { return builtinDocumentLines[i]; }

}  // namespace

TEST(BuiltinDocument, SectionsKeepTheirWidths) {
    // Both line numbers are zero-based and inclusive, and the widths are bounds in bytes that the
    // lines may reach.
    struct Section {
        std::size_t first, last, narrowest, widest;
    };
    // clang-format off
    constexpr Section sections[] = {
        {0, 23, 55, 80},   {24, 27, 19, 79},  {28, 41, 12, 78},   {42, 42, 79, 79}, {43, 54, 9, 79},
        {55, 80, 8, 79},   {81, 112, 2, 78},  {113, 123, 17, 81}, {124, 124, 0, 0},
    };
    // clang-format on
    std::size_t covered = 0;
    for (const Section& s : sections) {
        for (std::size_t i = s.first; i <= s.last; ++i, ++covered) {
            EXPECT_GE(line(i).size(), s.narrowest) << "line " << i;
            EXPECT_LE(line(i).size(), s.widest) << "line " << i;
        }
    }
    // The nine ranges join without a gap from 0 to 124, which makes 125 lines. A line added to or
    // removed from the document fails here until the table is adapted.
    EXPECT_EQ(covered, builtinDocumentLineCount);
    // One line uses the full 81 bytes that a read keeps in one piece, which is why its section
    // allows more than 80.
    EXPECT_EQ(line(117).size(), 81u);
    for (std::size_t i = 0; i < builtinDocumentLineCount; ++i) {
        // Blank-drawing bytes would hide what the source shows.
        for (const char c : line(i)) {
            // Plain char may be signed, and 255 would then compare as -1 and slip through.
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(byte != 9 && byte != 10 && byte != 13 && byte != 255) << "line " << i;
        }
    }
}

TEST(BuiltinDocument, HelpTextsStandAtTheirLinesAndColumns) {
    struct Text {
        std::size_t line, column;
        std::string text;
    };
    const Text texts[] = {
        {28, 25, "cOMMANDS AND USAGE"},
        {30, 27, "[F1] Flash screen   [F2] Toggle autoscroll"},
        {32, 26, "[\x1E] [\x1F] Scroll up/down \xC4\xC4 or use mouse wheel"},
        {34, 16, "- By specifying a filename as command line parameters (but"},
        {35, 18, "without space in the file's path) it will load a custom"},
        {36, 18, "file. But keep in mind that was designed to show files"},
        {37, 18, "with only 80 chars width and it use a fork of the \"Terminal\""},
        {38, 18, "windows font."},
        {40, 16, "- By putting a file called \"readme.nfo\" at the root of the"},
        {41, 18, "executable, it will load automatically."},
    };
    for (const Text& t : texts) {
        const std::string l = line(t.line);
        // Stops before the substr and the index below, which need a line that reaches this far.
        ASSERT_GE(l.size(), t.column + t.text.size()) << "line " << t.line;
        EXPECT_EQ(l.substr(t.column, t.text.size()), t.text) << "line " << t.line;
        // The smallest column in the table is 16, so column - 1 can't wrap below zero.
        EXPECT_EQ(l[t.column - 1], ' ') << "the text on line " << t.line << " starts later than its column";
    }
}

TEST(BuiltinDocument, TheSeparatorIsLowerHalvesWithTwoFullBlocks) {
    // 219 and 220 are 0xDB and 0xDC, the full block and the lower half block in the table tested
    // below.
    const std::string separator = line(42);
    ASSERT_EQ(separator.size(), 79u);
    for (std::size_t column = 0; column < separator.size(); ++column)
        EXPECT_EQ(static_cast<unsigned char>(separator[column]), column == 6 || column == 7 ? 219 : 220) << column;
}

// Distinct glyphs are what makes the way back from glyph to byte unambiguous: with a repeated one,
// cp437Byte could return only one of the two bytes.
TEST(Cp437Table, EveryByteHasItsOwnGlyph) {
    std::set<char32_t> seen;
    // Byte 0 is left out because it ends a line's text; the lookup of code point 0 below gives -1
    // for the same byte.
    for (int byte = 1; byte < 256; ++byte) {
        EXPECT_TRUE(seen.insert(cp437Unicode[byte]).second) << "byte " << byte << " repeats a glyph";
        EXPECT_EQ(cp437Byte(cp437Unicode[byte]), byte);
    }
    // The range stops before 0x7F, which is a drawn glyph, U+2302, in this table and not the ASCII
    // control character.
    for (int byte = 0x20; byte < 0x7F; ++byte) EXPECT_EQ(cp437Unicode[byte], static_cast<char32_t>(byte));
    EXPECT_EQ(cp437Byte(0), -1);
    EXPECT_EQ(cp437Byte(U'\u20AC'), -1);
    struct Known {
        int byte;
        char32_t glyph;
    };
    constexpr Known known[] = {{0x1E, U'\u25B2'}, {0x1F, U'\u25BC'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'},
                               {0xB2, U'\u2593'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'},
                               {0xDD, U'\u258C'}, {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xF8, U'\u00B0'},
                               {0xFA, U'\u00B7'}, {0x7F, U'\u2302'}, {0xFF, U'\u00A0'}, {0x01, U'\u263A'}};
    for (const Known& k : known) EXPECT_EQ(cp437Unicode[k.byte], k.glyph) << "byte " << k.byte;
}

namespace {

struct Generated {
    int status;
    std::string output;   // the generated source
    std::string message;  // what the generator printed
};

// The command uses bare file names, which works because TempFolder has made its folder the working
// directory; the folder must outlive the call.
Generated generate(TempFolder& folder, const std::string& source, int lineCount) {
    folder.write("source.txt", source);
    // A run that fails may write nothing. Without this removal the output of the run before would
    // be read as its result.
    std::filesystem::remove(folder.path / "out.cpp");
    // The generator's path is quoted since it may contain spaces; both its output streams go to
    // one file, so a message is found on either.
    const std::string command = std::string("\"") + ZARVIK_BUILTIN_GENERATOR + "\" source.txt out.cpp " +
                                std::to_string(lineCount) + " > message.txt 2>&1";
    Generated result;
    // The call returns after the command has ended, so the files are complete. The value's
    // encoding depends on the platform, and the tests only tell zero from nonzero.
    result.status = std::system(command.c_str());
    std::ifstream out(folder.path / "out.cpp", std::ios::binary), message(folder.path / "message.txt");
    // If out.cpp doesn't exist, the stream is not open and the copy yields an empty string.
    result.output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    result.message.assign(std::istreambuf_iterator<char>(message), std::istreambuf_iterator<char>());
    return result;
}

}  // namespace

TEST(BuiltinDocumentGenerator, ConvertsGlyphsToTheirBytes) {
    TempFolder folder;
    // Three source lines: one ended by CR LF, one by LF, and an empty one. The glyphs become octal
    // escapes, for example U+2584 is byte 0xDC, written \334. Octal escapes end after three
    // digits, so the "o" after \370 stays a letter.
    const Generated g = generate(folder, "\u2584\u2588\u2580 \u00B0o\r\n[\u25B2] [\u25BC] \u2500\"\\\n\n", 3);
    ASSERT_EQ(g.status, 0) << g.message;
    EXPECT_NE(g.output.find(R"("\334\333\337 \370o")"), std::string::npos) << g.output;
    EXPECT_NE(g.output.find(R"("[\036] [\037] \304\"\\")"), std::string::npos) << g.output;
    EXPECT_NE(g.output.find(R"(/*   2 */ "")"), std::string::npos) << g.output;
}

// Each source has one flaw and otherwise fits its line count, so the message can be tied to that
// flaw. In the broken UTF-8, 0xE2 opens a sequence of three bytes that the line feed cuts off
// after two.
TEST(BuiltinDocumentGenerator, FailsOnWhatWouldNotShowAsWritten) {
    struct Case {
        const char* what;
        std::string source;
        int lines;
        const char* says;
    };
    const Case cases[] = {
        {"a glyph code page 437 lacks", "price \u20AC5\n", 1, "U+20AC"},
        {"a glyph the font draws blank", "bubble \u25CB\n", 1, "blank"},
        {"a tab", "a\tb\n", 1, "U+0009"},
        {"a trailing space", "art \n", 1, "trailing space"},
        {"a line of 82 bytes", std::string(82, '#') + "\n", 1, "longer than 81"},
        {"broken UTF-8", "\xE2\x96\n", 1, "malformed"},
        {"one line too many", "a\nb\n", 1, "expected 1"},
        {"no line feed at the end", "a", 1, "no line feed"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const Generated g = generate(folder, c.source, c.lines);
        EXPECT_NE(g.status, 0) << c.what;
        EXPECT_NE(g.message.find(c.says), std::string::npos) << c.what << ": " << g.message;
        // A refused source must leave no partial output behind that could be taken for a result.
        EXPECT_TRUE(g.output.empty()) << c.what;
    }
    // 81 bytes is the longest line a read keeps whole, and passes.
    EXPECT_EQ(generate(folder, std::string(81, '#') + "\n", 1).status, 0);
}
