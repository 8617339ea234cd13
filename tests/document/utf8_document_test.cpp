// UTF-8 documents: the decoding, the mapping to code-page-437 bytes, the byte-order mark, and the
// line rules that follow, read from real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "document/Cp437.h"
#include "document/Document.h"
#include "document/Utf8.h"

using Lines = std::vector<std::string>;

namespace {

// Loads `bytes` from a file by `rules`, and releases the document again.
Lines linesOf(const std::string& bytes, ReadingRules rules) {
    TempFolder folder;
    const std::string path = folder.write("art.nfo", bytes);
    return loadLines(path.c_str(), rules);
}

Lines linesOf(const std::string& bytes, DocumentEncoding encoding) { return linesOf(bytes, ReadingRules{encoding, 0}); }

Lines linesOf(const std::string& bytes, bool utf8) {
    return linesOf(bytes, utf8 ? DocumentEncoding::Utf8 : DocumentEncoding::Detect);
}

struct Case {
    const char* what;
    std::string file;
    Lines withOption;  // --utf8
    Lines byDefault;   // detected
    Lines withCp437;   // --cp437: the bytes as they are
};

const std::string bom = "\xEF\xBB\xBF";

// clang-format off
const Case cases[] = {
    {"ASCII is the same every way", "plain text\n", {"plain text\n"}, {"plain text\n"}, {"plain text\n"}},
    {"two-byte characters", "\xC3\xA9t\xC3\xA9\n", {"\x82t\x82\n"}, {"\x82t\x82\n"}, {"\xC3\xA9t\xC3\xA9\n"}},
    {"three-byte box drawing and blocks", "\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\n", {"\xC4\xDB\xB0\n"},
     {"\xC4\xDB\xB0\n"}, {"\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\n"}},
    {"the glyphs of the low bytes", "\xE2\x98\xBA\xE2\x86\x92\xE2\x8C\x82\n", {"\x01\x1A\x7F\n"},
     {"\x01\x1A\x7F\n"}, {"\xE2\x98\xBA\xE2\x86\x92\xE2\x8C\x82\n"}},
    {"a character code page 437 lacks", "a\xE2\x80\x93" "b\xF0\x9F\x98\x80" "c\n", {"a?b?c\n"}, {"a?b?c\n"},
     {"a\xE2\x80\x93" "b\xF0\x9F\x98\x80" "c\n"}},
    {"a byte-order mark is dropped", bom + "\xE2\x96\x88\n", {"\xDB\n"}, {"\xDB\n"}, {bom + "\xE2\x96\x88\n"}},
    {"a byte-order mark decodes a file that is not valid throughout", bom + "\xE2\x96\x88\xDB\n", {"\xDB\xDB\n"},
     {"\xDB\xDB\n"}, {bom + "\xE2\x96\x88\xDB\n"}},
    {"a mark later in the file is a character lacking", "x" + bom + "\n", {"x?\n"}, {"x?\n"}, {"x" + bom + "\n"}},
    {"one stray byte anywhere keeps the whole file as bytes", "\xE2\x96\x88\n\xDB\n", {"\xDB\n", "\xDB\n"},
     {"\xE2\x96\x88\n", "\xDB\n"}, {"\xE2\x96\x88\n", "\xDB\n"}},
    // Forced, pairs such as ═╗ and █▓ happen to form sequences and turn into '?'.
    {"code-page-437 box art is no UTF-8", "\xC9\xCD\xCD\xBB\n\xBA\xDB\xB2\xBA\n", {"\xC9\xCD?\n", "\xBA?\xBA\n"},
     {"\xC9\xCD\xCD\xBB\n", "\xBA\xDB\xB2\xBA\n"}, {"\xC9\xCD\xCD\xBB\n", "\xBA\xDB\xB2\xBA\n"}},
    {"a lone continuation byte passes", "a\x80" "b\n", {"a\x80" "b\n"}, {"a\x80" "b\n"}, {"a\x80" "b\n"}},
    {"a cut sequence passes, then what follows", "\xE2\x94" "A\n", {"\xE2\x94" "A\n"}, {"\xE2\x94" "A\n"},
     {"\xE2\x94" "A\n"}},
    {"a sequence cut by the line feed", "\xE2\x94\n\xE2\x94\x80\n", {"\xE2\x94\n", "\xC4\n"},
     {"\xE2\x94\n", "\xE2\x94\x80\n"}, {"\xE2\x94\n", "\xE2\x94\x80\n"}},
    {"a sequence cut by the end of the file", "\xE2\x96\x88\xC3", {"\xDB\xC3"}, {"\xE2\x96\x88\xC3"},
     {"\xE2\x96\x88\xC3"}},
    {"overlong forms pass as bytes", "\xC0\xAF\xE0\x80\xAF\n", {"\xC0\xAF\xE0\x80\xAF\n"}, {"\xC0\xAF\xE0\x80\xAF\n"},
     {"\xC0\xAF\xE0\x80\xAF\n"}},
    {"a surrogate passes as bytes", "\xED\xA0\x80\n", {"\xED\xA0\x80\n"}, {"\xED\xA0\x80\n"}, {"\xED\xA0\x80\n"}},
    {"beyond U+10FFFF passes as bytes", "\xF4\x90\x80\x80\n", {"\xF4\x90\x80\x80\n"}, {"\xF4\x90\x80\x80\n"},
     {"\xF4\x90\x80\x80\n"}},
    {"CR LF and 0x1A act on the file's bytes", "\xE2\x96\x88\r\nend\x1A\xE2\x96\x88\n", {"\xDB\n", "end"},
     {"\xDB\n", "end"}, {"\xE2\x96\x88\n", "end"}},
    {"what follows 0x1A is not judged (a SAUCE record)", "\xE2\x96\x88\n\x1A\xFF\xFE\xDB", {"\xDB\n"}, {"\xDB\n"},
     {"\xE2\x96\x88\n"}},
    {"the blank-drawn glyphs show a look-alike, never a tab or a line feed",
     "\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAAx\n", {"o\x08\x0Ex\n"}, {"o\x08\x0Ex\n"},
     {"\xE2\x97\x8B\xE2\x97\x99\xE2\x99\xAAx\n"}},
    {"the zero byte still ends a line's text", std::string("\xC3\xA9" "b\0cd\ne\n", 9), {"\x82" "b", "e\n"},
     {"\x82" "b", "e\n"}, {"\xC3\xA9" "b", "e\n"}},
    {"a byte-order mark alone is an empty document", bom, {}, {}, {bom}},
};
// clang-format on

}  // namespace

TEST(Utf8Document, EachCaseWithAndWithoutTheOption) {
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.file, DocumentEncoding::Utf8), c.withOption) << c.what;
        EXPECT_EQ(linesOf(c.file, DocumentEncoding::Detect), c.byDefault) << c.what;
        EXPECT_EQ(linesOf(c.file, DocumentEncoding::Cp437), c.withCp437) << c.what;
    }
}

namespace {

// UTF-16 text in the byte order asked for, with its byte-order mark.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
    std::string bytes;
    auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    };
    if (mark) put(0xFEFF);
    for (char16_t unit : text) put(unit);
    return bytes;
}

struct Utf16Case {
    const char* what;
    std::u16string text;
    Lines lines;
};

const Utf16Case utf16Cases[] = {
    {"characters become their glyphs' bytes", u"A\u2588\u2591\u00E9\n", {"A\xDB\xB0\x82\n"}},
    {"CR LF becomes LF, a lone CR stays", u"a\rb\r\nc\n", {"a\rb\n", "c\n"}},
    {"a unit holding byte 10 or 13 ends no line", u"\u0A0D\u0D0A\n", {"??\n"}},
    {"a surrogate pair outside code page 437", u"\U0001F600x\n", {"?x\n"}},
    {"a lone high surrogate, then what follows", std::u16string(u"\xD83Dx\n"), {"?x\n"}},
    {"a lone low surrogate", std::u16string(u"\xDE00x\n"), {"?x\n"}},
    {"a high surrogate ends the file", std::u16string(u"x\xD83D"), {"x?"}},
    {"U+001A ends the input", u"ab\u001Acd\n", {"ab"}},
    {"the blank-drawn glyphs show a look-alike", u"\u25CB\u25D9\u266A\n", {"o\x08\x0E\n"}},
    {"a later mark is a character lacking", u"\uFEFFx\n", {"?x\n"}},
    {"the zero character ends a line's text", std::u16string(u"ab\0cd\ne", 7), {"ab", "e"}},
    {"the mark alone is an empty document", u"", {}},
};

}  // namespace

TEST(Utf16Document, EachCaseInBothByteOrders) {
    for (const Utf16Case& c : utf16Cases) {
        for (const bool bigEndian : {false, true}) {
            const std::string file = utf16(c.text, bigEndian);
            EXPECT_EQ(linesOf(file, DocumentEncoding::Detect), c.lines) << c.what << (bigEndian ? " BE" : " LE");
            // The mark decides over --utf8 too: the file is no UTF-8 at all.
            EXPECT_EQ(linesOf(file, DocumentEncoding::Utf8), c.lines) << c.what << (bigEndian ? " BE" : " LE");
        }
    }
}

TEST(Utf16Document, MalformedLengthsStayInBounds) {
    // An odd last byte is dropped; a mark of one byte is no mark.
    EXPECT_EQ(linesOf(utf16(u"AB", false) + "C", DocumentEncoding::Detect), (Lines{"AB"}));
    EXPECT_EQ(linesOf(utf16(u"AB", true) + "C", DocumentEncoding::Detect), (Lines{"AB"}));
    EXPECT_EQ(linesOf(utf16(u"", false) + "C", DocumentEncoding::Detect), (Lines{}));
    EXPECT_EQ(linesOf("\xFF", DocumentEncoding::Detect), (Lines{"\xFF"}));
    EXPECT_EQ(linesOf("\xFE", DocumentEncoding::Detect), (Lines{"\xFE"}));
}

TEST(Utf16Document, Cp437TakesTheBytesAsTheyAre) {
    // The zero byte of each unit ends that read's text.
    // clang-format off
    EXPECT_EQ(linesOf(utf16(u"A\n", false), DocumentEncoding::Cp437), (Lines{"\xFF\xFE" "A", ""}));
    // clang-format on
    EXPECT_EQ(linesOf(utf16(u"A\n", true), DocumentEncoding::Cp437), (Lines{"\xFE\xFF"}));
}

TEST(Utf16Document, TheLineRulesCountTheMappedBytes) {
    std::u16string line(81, u'\u2550');
    EXPECT_EQ(linesOf(utf16(line + u"\r\n", false), DocumentEncoding::Detect), (Lines{std::string(81, '\xCD'), "\n"}));
}

namespace {

struct TabCase {
    const char* what;
    int tabWidth;
    std::string file;
    Lines lines;
};

// clang-format off
const TabCase tabCases[] = {
    {"without the option a tab is one byte", 0, "a\tb\n", {"a\tb\n"}},
    {"to the next multiple of 8", 8, "a\tb\n", {"a       b\n"}},
    {"two tabs", 4, "\t\tx\n", {"        x\n"}},
    {"a tab at a stop goes a whole stop", 4, "abcd\tx\n", {"abcd    x\n"}},
    {"a line feed starts the columns again", 4, "abc\n\tx\n", {"abc\n", "    x\n"}},
    {"a tab width of 1 is one blank", 1, "a\tb\n", {"a b\n"}},
    {"a tab's blanks carry into the next read", 8, std::string(80, 'x') + "\ty\n",
     {std::string(80, 'x') + " ", "       y\n"}},
    {"decoded characters count as one column each", 4, "\xE2\x96\x88\tx\n", {"\xDB   x\n"}},
    {"a last line ending in a tab", 4, "ab\t", {"ab  "}},
};
// clang-format on

}  // namespace

TEST(TabStops, EachCase) {
    for (const TabCase& c : tabCases)
        EXPECT_EQ(linesOf(c.file, ReadingRules{DocumentEncoding::Detect, c.tabWidth}), c.lines) << c.what;
}

TEST(Utf8Document, OnlyTheCorpusUtf8FileIsDetected) {
    // Real files: the modern one reads as with --utf8; every code-page-437 one as its bytes.
    const std::filesystem::path folder = ZARVIK_CORPUS_DIR "/nfo";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == "README.md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Lines detected = linesOf(bytes, DocumentEncoding::Detect);
        const bool modern = entry.path().filename() == "pynfogen-phoenix-utf8.nfo";
        EXPECT_EQ(detected, linesOf(bytes, modern ? DocumentEncoding::Utf8 : DocumentEncoding::Cp437)) << entry.path();
        if (modern) {
            EXPECT_NE(detected, linesOf(bytes, DocumentEncoding::Cp437));
        }
        ++seen;
    }
    EXPECT_GE(seen, 9) << folder;
}

TEST(Utf8Document, TheLineRulesCountTheMappedBytes) {
    // 81 box characters are 243 bytes of UTF-8 and one read of 81 code-page-437 bytes; the line
    // feed then comes back as a line of its own, as for any 81-byte line.
    std::string line;
    for (int i = 0; i < 81; ++i) line += "\xE2\x95\x90";
    EXPECT_EQ(linesOf(line + "\n", true), (Lines{std::string(81, '\xCD'), "\n"}));
    line.clear();
    for (int i = 0; i < 200; ++i) line += "\xE2\x96\x91";
    EXPECT_EQ(linesOf(line + "\n", true),
              (Lines{std::string(81, '\xB0'), std::string(81, '\xB0'), std::string(38, '\xB0') + "\n"}));
}

TEST(Utf8Document, EveryGlyphComesBackAsItsByte) {
    // The font's 255 glyphs written as UTF-8 come back as the bytes they are the glyphs of. Byte 0
    // has no glyph; the line feed, carriage return and 0x1A pictures are characters, not controls.
    std::string file;
    std::string expected;
    for (int byte = 1; byte < 256; ++byte) {
        char utf8[4];
        file.append(utf8, utf8ForCp437(static_cast<unsigned char>(byte), utf8));
        expected += static_cast<char>(byte >= 0x20 && byte != 0x7F ? byte : cp437ForCharacter(cp437Unicode[byte]));
    }
    // Below 0x20 and at 0x7F the glyph itself is written, not the control code; the three the
    // font draws blank come back as look-alikes, never as a tab, line feed or carriage return.
    for (int byte : {0x01, 0x1A, 0x1F, 0x7F}) EXPECT_EQ(cp437ForCharacter(cp437Unicode[byte]), byte) << byte;
    EXPECT_EQ(cp437ForCharacter(cp437Unicode[0x09]), 'o');
    EXPECT_EQ(cp437ForCharacter(cp437Unicode[0x0A]), 0x08);
    EXPECT_EQ(cp437ForCharacter(cp437Unicode[0x0D]), 0x0E);
    std::string joined;
    for (const std::string& line : linesOf(file + "\n", true)) joined += line;
    EXPECT_EQ(joined, expected + "\n");
}

TEST(Utf8Text, EveryByteHasItsCharacter) {
    // Written the way an editor shows them, independent of the table in the program.
    const std::pair<int, const char*> spots[] = {
        {0x01, "\xE2\x98\xBA"}, {0x0A, "\xE2\x97\x99"}, {0x1A, "\xE2\x86\x92"}, {0x41, "A"},
        {0x7F, "\xE2\x8C\x82"}, {0x80, "\xC3\x87"},     {0xB0, "\xE2\x96\x91"}, {0xC4, "\xE2\x94\x80"},
        {0xDB, "\xE2\x96\x88"}, {0xE1, "\xC3\x9F"},     {0xFF, "\xC2\xA0"},
    };
    for (const auto& [byte, text] : spots) {
        char out[4];
        EXPECT_EQ(std::string(out, utf8ForCp437(static_cast<unsigned char>(byte), out)), text) << byte;
    }
    // All 256: valid UTF-8 of the table's code point, and back to the byte (0 has no glyph).
    for (int byte = 0; byte < 256; ++byte) {
        char out[4];
        const int length = utf8ForCp437(static_cast<unsigned char>(byte), out);
        char32_t decoded = 0xFFFFFFFF;
        ASSERT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(out), length, decoded), length) << byte;
        EXPECT_EQ(decoded, cp437Unicode[byte]) << byte;
        if (byte >= 0x20 && byte != 0x7F) {
            EXPECT_EQ(cp437ForCharacter(decoded), byte) << byte;
        }
    }
}
