// UTF-8 documents: the decoding, the mapping to code-page-437 bytes, the byte-order mark, and the
// line rules that follow, read from real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "document/Cp437.h"
#include "document/Document.h"
#include "document/Utf8.h"

using Lines = std::vector<std::string>;

namespace {

// Loads `bytes` from a file, with or without the option, and releases the document again.
Lines linesOf(const std::string& bytes, bool utf8) {
    TempFolder folder;
    const std::string path = folder.write("art.nfo", bytes);
    documentSettings.utf8 = utf8;
    Lines lines = loadLines(path.c_str());
    documentSettings.utf8 = false;
    return lines;
}

struct Case {
    const char* what;
    std::string file;
    Lines withOption;     // --utf8
    Lines withoutOption;  // the default
};

const std::string bom = "\xEF\xBB\xBF";

const Case cases[] = {
    {"ASCII is the same either way", "plain text\n", {"plain text\n"}, {"plain text\n"}},
    {"two-byte characters", "\xC3\xA9t\xC3\xA9\n", {"\x82t\x82\n"}, {"\xC3\xA9t\xC3\xA9\n"}},
    {"three-byte box drawing and blocks", "\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\n", {"\xC4\xDB\xB0\n"},
     {"\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\n"}},
    {"the glyphs of the low bytes", "\xE2\x98\xBA\xE2\x86\x92\xE2\x8C\x82\n", {"\x01\x1A\x7F\n"},
     {"\xE2\x98\xBA\xE2\x86\x92\xE2\x8C\x82\n"}},
    {"a character code page 437 lacks", "a\xE2\x80\x93" "b\xF0\x9F\x98\x80" "c\n", {"a?b?c\n"},
     {"a\xE2\x80\x93" "b\xF0\x9F\x98\x80" "c\n"}},
    {"a byte-order mark needs no option and is dropped", bom + "\xE2\x96\x88\n", {"\xDB\n"}, {"\xDB\n"}},
    {"a mark later in the file is a character lacking", "x" + bom + "\n", {"x?\n"}, {"x" + bom + "\n"}},
    {"a lone continuation byte passes", "a\x80" "b\n", {"a\x80" "b\n"}, {"a\x80" "b\n"}},
    {"a cut sequence passes, then what follows", "\xE2\x94" "A\n", {"\xE2\x94" "A\n"}, {"\xE2\x94" "A\n"}},
    {"a sequence cut by the line feed", "\xE2\x94\n\xE2\x94\x80\n", {"\xE2\x94\n", "\xC4\n"},
     {"\xE2\x94\n", "\xE2\x94\x80\n"}},
    {"a sequence cut by the end of the file", "\xC3", {"\xC3"}, {"\xC3"}},
    {"overlong forms pass as bytes", "\xC0\xAF\xE0\x80\xAF\n", {"\xC0\xAF\xE0\x80\xAF\n"},
     {"\xC0\xAF\xE0\x80\xAF\n"}},
    {"a surrogate passes as bytes", "\xED\xA0\x80\n", {"\xED\xA0\x80\n"}, {"\xED\xA0\x80\n"}},
    {"beyond U+10FFFF passes as bytes", "\xF4\x90\x80\x80\n", {"\xF4\x90\x80\x80\n"}, {"\xF4\x90\x80\x80\n"}},
    {"CR LF and 0x1A act on the file's bytes", "\xE2\x96\x88\r\nend\x1A\xE2\x96\x88\n", {"\xDB\n", "end"},
     {"\xE2\x96\x88\n", "end"}},
    {"a mapped line feed glyph ends no line", "\xE2\x97\x99x\n", {"\x0Ax\n"}, {"\xE2\x97\x99x\n"}},
    {"the zero byte still ends a line's text", std::string("ab\0cd\ne\n", 8), {"ab", "e\n"}, {"ab", "e\n"}},
};

}  // namespace

TEST(Utf8Document, EachCaseWithAndWithoutTheOption) {
    for (const Case& c : cases) {
        EXPECT_EQ(linesOf(c.file, true), c.withOption) << c.what;
        EXPECT_EQ(linesOf(c.file, false), c.withoutOption) << c.what;
    }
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
    // Below 0x20 and at 0x7F the glyph itself is written, not the control code.
    for (int byte : {0x01, 0x0A, 0x0D, 0x1A, 0x1F, 0x7F})
        EXPECT_EQ(cp437ForCharacter(cp437Unicode[byte]), byte) << byte;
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
