// zarvik-nfo run as a program: its errors, the text it writes for every byte, standard input,
// the PNG options, and round trips through UTF-8 over real files.
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "NfoTool.h"
#include "document/Cp437.h"

using nfotest::readPng;
using nfotest::run;
using nfotest::tempPath;

namespace {

const std::string corpus = ZARVIK_CORPUS_DIR "/nfo/";

// Every line of these fits one read, so a round trip through text keeps the document's lines.
const char* const shortLineFiles[] = {"rel-s.asc", "rel-rev.nfo", "cean-file_id.diz", "rt-cp437-crlf.txt",
                                      "al-us-alove.asc"};

// The table's code point as UTF-8, written here again so a fault in the program's encoder shows.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

void expectOneLineError(const nfotest::Result& r, const std::string& what, const std::string& says = "") {
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_TRUE(r.out.empty()) << what;
    ASSERT_FALSE(r.err.empty()) << what;
    EXPECT_EQ(r.err.rfind("zarvik-nfo: ", 0), 0u) << what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << what << ": " << r.err;
    if (!says.empty()) {
        EXPECT_NE(r.err.find(says), std::string::npos) << what << ": " << r.err;
    }
}

}  // namespace

TEST(NfoTool, BadInputIsOneLineAndExitOne) {
    const std::string art = tempPath("art.nfo"), folder = tempPath("folder"), out = tempPath("out.png");
    nfotest::writeFile(art, "art\n");
    std::filesystem::create_directories(folder);
    const std::string loop = folder + "/loop.nfo";
    std::filesystem::create_symlink("loop.nfo", loop);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"no command", {}, "no command"},
        {"unknown command", {"show", art}, "unknown command"},
        {"missing file", {"png", tempPath("missing.nfo"), out}, "no such file"},
        {"missing file, text", {"text", tempPath("missing.nfo")}, "no such file"},
        {"a directory", {"text", folder}, "is a directory"},
        {"a directory, png", {"png", folder, out}, "is a directory"},
        {"no output", {"png", art}, "FILE and OUT.png"},
        {"three names for text", {"text", art, art, art}, "one FILE"},
        {"scale 0", {"png", "--scale", "0", art, out}, "--scale"},
        {"scale 9", {"png", "--scale", "9", art, out}, "--scale"},
        {"scale not a number", {"png", "--scale", "2x", art, out}, "--scale"},
        {"unknown colours", {"png", "--colours", "pink", art, out}, "--colours"},
        {"time not a number", {"png", "--time", "soon", art, out}, "--time"},
        {"lines without count", {"png", "--lines", "3", art, out}, "--lines"},
        {"lines with count 0", {"png", "--lines", "3:0", art, out}, "--lines"},
        {"a value missing at the end", {"png", art, out, "--time"}, "--time"},
        {"unknown option", {"text", "--wide", art}, "--wide"},
        {"tabs 0", {"text", "--tabs", "0", art}, "--tabs"},
        {"tabs 33", {"png", "--tabs", "33", art, out}, "--tabs"},
        {"tabs not a number", {"text", "--tabs", "4x", art}, "--tabs"},
        {"tabs without a value", {"text", art, "--tabs"}, "--tabs"},
        {"two encodings", {"text", "--utf8", "--cp437", art}, "exclude each other"},
        {"output cannot be written", {"png", art, folder + "/no/such/dir/out.png"}, "cannot write"},
        {"a loop of symbolic links", {"text", loop}, "too many levels of symbolic links"},
    };
    for (const Case& c : cases) expectOneLineError(run(c.args), c.what, c.says);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove_all(folder);
}

TEST(NfoTool, AnUnreadableFileIsOneLineAndExitOne) {
    // As root, the permission bits hold only for another user: the tool then runs as nobody.
    const std::string folder = tempPath("locked-folder");
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    const std::string locked = folder + "/locked.nfo";
    nfotest::writeFile(locked, "secret\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string prefix = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    expectOneLineError(run({"text", locked}, "", prefix), "unreadable", "permission denied");
    // The same user and file with the permission back: the refusal came from the bits alone.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    const auto readable = run({"text", locked}, "", prefix);
    EXPECT_EQ(readable.status, 0) << readable.err;
    EXPECT_EQ(readable.out, "secret\n");
    std::filesystem::remove_all(folder);
}

TEST(NfoTool, TextWritesEveryByteAsItsCharacterOneLinePerDocumentLine) {
    // Every byte but the three that shape the input (0 ends a line's text, 10 a line, 26 the
    // file): 253 bytes on one line, written whole. The tab at column 8 goes to the stop at 16, and
    // the lone CR is drawn blank, so it is written as a blank.
    std::string bytes;
    for (int b = 1; b < 256; ++b)
        if (b != 0x0A && b != 0x1A) bytes += static_cast<char>(b);
    const std::string file = tempPath("all.nfo");
    nfotest::writeFile(file, bytes + "\n");
    std::string expected;
    for (const char byte : bytes) {
        if (byte == '\t')
            expected += std::string(8, ' ');
        else if (byte == '\r')
            expected += ' ';
        else
            expected += utf8(cp437Unicode[static_cast<unsigned char>(byte)]);
    }
    expected += '\n';
    const auto r = run({"text", file});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    // Spot checks written as an editor shows them.
    EXPECT_NE(r.out.find("\xE2\x98\xBA\xE2\x98\xBB\xE2\x99\xA5"), std::string::npos);              // bytes 1, 2, 3
    EXPECT_NE(r.out.find("\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93\xE2\x94\x82"), std::string::npos);  // B0..B3
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "\xC2\xA0\n");  // 0xFF, the no-break space
}

TEST(NfoTool, StandardInputReadsAsAFile) {
    const std::string art = corpus + "rel-rev.nfo";
    const auto fromFile = run({"text", art});
    const auto fromInput = run({"text", "-"}, art);
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(fromInput.out, fromFile.out);
    const std::string png = tempPath("file.png");
    ASSERT_EQ(run({"png", "--time", "3", art, png}).status, 0);
    const auto piped = run({"png", "--time", "3", "-", "-"}, art);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, nfotest::readFile(png));
}

TEST(NfoTool, PlainColoursAreLightGreyAndScaleEnlargesEveryPixel) {
    const std::string art = tempPath("blocks.nfo");
    nfotest::writeFile(art, std::string(80, '\xDB') + "\n \xDB\n");
    const std::string one = tempPath("one.png"), three = tempPath("three.png");
    ASSERT_EQ(run({"png", "--colours", "plain", art, one}).status, 0);
    ASSERT_EQ(run({"png", "--colours", "plain", "--scale", "3", art, three}).status, 0);
    const auto small = readPng(nfotest::readFile(one));
    const auto large = readPng(nfotest::readFile(three));
    ASSERT_EQ(small.width, 720);
    ASSERT_EQ(small.height, 8 + 2 * 8 + 8);
    ASSERT_EQ(large.width, 3 * small.width);
    ASSERT_EQ(large.height, 3 * small.height);
    // 80 full blocks are one bar from x = 9 to 488 over the first line's 8 rows, at 170 grey.
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            const bool bar = y >= 8 && y < 16 && x >= 9 && x < 489;
            const bool lone = y >= 16 && y < 24 && x >= 15 && x < 21;  // column 1 of line 1
            const unsigned char expected = bar || lone ? 170 : 0;
            const unsigned char* p = small.at(x, y);
            ASSERT_TRUE(p[0] == expected && p[1] == expected && p[2] == expected) << x << "," << y;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    ASSERT_EQ(std::memcmp(large.at(3 * x + dx, 3 * y + dy), p, 3), 0) << x << "," << y;
        }
}

namespace {

// What a PNG file's header and palette say: its bits a pixel, its colour type (2 RGB, 3 palette)
// and its palette's entries.
struct PngKind {
    int depth = 0, colourType = -1, paletteEntries = 0;
};

PngKind pngKind(const std::string& bytes) {
    PngKind kind;
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
    };
    for (std::size_t at = 8; at + 8 <= bytes.size(); at += 12 + u32(at)) {
        const std::string type = bytes.substr(at + 4, 4);
        if (type == "IHDR" && at + 18 <= bytes.size()) {
            kind.depth = std::uint8_t(bytes[at + 16]);
            kind.colourType = std::uint8_t(bytes[at + 17]);
        } else if (type == "PLTE") {
            kind.paletteEntries = static_cast<int>(u32(at) / 3);
        }
    }
    return kind;
}

// The size of the 8-bit RGB file libpng makes of `picture`: what the program wrote before palettes.
std::size_t rgbFileSize(const nfotest::Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    return png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgb.data(), 0, nullptr) ? size : 0;
}

}  // namespace

TEST(NfoTool, FewColoursAreAPalettePngAtTheFewestBitsAndDecodeToTheSamePixels) {
    // rel-rev twice over, 324 lines in the reader's colours, one a line: more than 256 colours whole.
    const std::string art = tempPath("twice.nfo"), whole = tempPath("whole.png"), part = tempPath("part.png");
    nfotest::writeFile(art, nfotest::readFile(corpus + "rel-rev.nfo") + nfotest::readFile(corpus + "rel-rev.nfo"));
    ASSERT_EQ(run({"png", "--time", "4.5", art, whole}).status, 0);
    const auto all = readPng(nfotest::readFile(whole));
    ASSERT_EQ(all.height, 324 * 8 + 16);
    struct Case {
        const char* what;
        long first, count;  // --lines
        int colours;        // black, the lines' colours and where overlapping glyphs add up
        int depth;          // 8 for RGB
        int colourType;
    };
    const Case cases[] = {
        {"past the end, black alone", 400, 1, 1, 1, 3},
        {"one line, two colours", 0, 1, 2, 1, 3},
        {"three colours", 5, 2, 3, 2, 3},
        {"four colours", 5, 3, 4, 2, 3},
        {"five colours", 10, 4, 5, 4, 3},
        {"fourteen colours", 10, 14, 14, 4, 3},
        {"78 colours", 10, 100, 78, 8, 3},
        {"256 colours, the most a palette holds", 0, 308, 256, 8, 3},
        {"257 colours", 0, 309, 257, 8, 2},
        {"every line", 0, 324, 271, 8, 2},
    };
    for (const Case& c : cases) {
        const std::string lines = std::to_string(c.first) + ":" + std::to_string(c.count);
        ASSERT_EQ(run({"png", "--time", "4.5", "--lines", lines, art, part}).status, 0) << c.what;
        const std::string bytes = nfotest::readFile(part);
        const auto picture = readPng(bytes);
        ASSERT_EQ(picture.width, 720) << c.what;
        // The lines drawn are the whole picture's rows; the margins and a blank band are black.
        const long drawn = std::max(0L, std::min(c.count, 324 - c.first));
        ASSERT_EQ(picture.height, 8 * (std::max(1L, drawn) + 2)) << c.what;
        std::vector<unsigned> colours;
        for (int y = 0; y < picture.height; ++y) {
            const bool line = y >= 8 && y < 8 + 8 * drawn;
            for (int x = 0; x < picture.width; ++x) {
                const unsigned char* p = picture.at(x, y);
                const unsigned char black[3] = {0, 0, 0};
                const unsigned char* expected = line ? all.at(x, y + 8 * static_cast<int>(c.first)) : black;
                ASSERT_EQ(std::memcmp(p, expected, 3), 0) << c.what << " at " << x << "," << y;
                colours.push_back(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        }
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(std::unique(colours.begin(), colours.end()) - colours.begin(), c.colours) << c.what;
        // The palette holds the picture's colours and no more, at the fewest bits that tell them apart.
        const PngKind kind = pngKind(bytes);
        EXPECT_EQ(kind.colourType, c.colourType) << c.what;
        EXPECT_EQ(kind.depth, c.depth) << c.what;
        EXPECT_EQ(kind.paletteEntries, c.colourType == 3 ? c.colours : 0) << c.what;
        if (c.colourType == 3) {
            EXPECT_LT(bytes.size(), rgbFileSize(picture)) << c.what;
        }
    }
    for (const std::string& path : {art, whole, part}) std::remove(path.c_str());
}

TEST(NfoTool, LinesPicksTheLinesAndTheyKeepTheirOwnColours) {
    const std::string art = corpus + "rel-rev.nfo";
    const std::string whole = tempPath("whole.png"), part = tempPath("part.png");
    ASSERT_EQ(run({"png", "--time", "4.5", art, whole}).status, 0);
    ASSERT_EQ(run({"png", "--time", "4.5", "--lines", "100:20", art, part}).status, 0);
    const auto all = readPng(nfotest::readFile(whole));
    const auto some = readPng(nfotest::readFile(part));
    ASSERT_EQ(all.height, 162 * 8 + 16);
    ASSERT_EQ(some.height, 20 * 8 + 16);
    // Line 100 of the whole picture, in its colour at that index, is line 0 of the part.
    for (int y = 0; y < 20 * 8; ++y)
        ASSERT_EQ(std::memcmp(some.at(0, 8 + y), all.at(0, 8 + 100 * 8 + y), 720 * 3), 0) << y;
    // A range past the end is cut to what there is.
    ASSERT_EQ(run({"png", "--lines", "150:100", art, part}).status, 0);
    EXPECT_EQ(readPng(nfotest::readFile(part)).height, 12 * 8 + 16);
}

TEST(NfoTool, TextRoundTripsThroughUtf8) {
    for (const char* name : shortLineFiles) {
        const std::string art = corpus + name;
        const auto text = run({"text", art});
        ASSERT_EQ(text.status, 0) << name << ": " << text.err;
        const std::string utf8File = tempPath("utf8.txt");
        nfotest::writeFile(utf8File, text.out);
        // Read back as UTF-8, the same lines come out again, and draw the same picture.
        const auto again = run({"text", "--utf8", utf8File});
        EXPECT_EQ(again.out, text.out) << name;
        const std::string fromBytes = tempPath("bytes.png"), fromUtf8 = tempPath("utf8.png");
        // Text keeps what follows a zero byte, behind a blank, where the viewer ends the line: the
        // same picture is that of the file with a blank in its place.
        std::string bytes = nfotest::readFile(art);
        std::replace(bytes.begin(), bytes.end(), '\0', ' ');
        const std::string blanked = tempPath("blanked.nfo");
        nfotest::writeFile(blanked, bytes);
        ASSERT_EQ(run({"png", "--time", "2", blanked, fromBytes}).status, 0) << name;
        std::remove(blanked.c_str());
        ASSERT_EQ(run({"png", "--time", "2", "--utf8", utf8File, fromUtf8}).status, 0) << name;
        EXPECT_EQ(nfotest::readFile(fromBytes), nfotest::readFile(fromUtf8)) << name;
        // With a byte-order mark in front, no option is needed.
        nfotest::writeFile(utf8File, "\xEF\xBB\xBF" + text.out);
        EXPECT_EQ(run({"text", utf8File}).out, text.out) << name;
    }
    // A file written as UTF-8 to begin with: what code page 437 lacks becomes '?', once. Valid
    // throughout, it needs no option; --cp437 shows each of its UTF-8 bytes as a glyph.
    const auto modern = run({"text", "--utf8", corpus + "pynfogen-phoenix-utf8.nfo"});
    ASSERT_EQ(modern.status, 0);
    EXPECT_EQ(run({"text", corpus + "pynfogen-phoenix-utf8.nfo"}).out, modern.out);
    EXPECT_NE(run({"text", "--cp437", corpus + "pynfogen-phoenix-utf8.nfo"}).out, modern.out);
    EXPECT_NE(modern.out.find("TV (2015?2019)"), std::string::npos);
    const std::string again = tempPath("modern.txt");
    nfotest::writeFile(again, modern.out);
    EXPECT_EQ(run({"text", "--utf8", again}).out, modern.out);
}

namespace {

// The largest resident set of any child this process has waited for, in KiB.
long largestChildKiB() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

}  // namespace

TEST(NfoTool, APictureTooLargeIsRefusedBeforeDrawing) {
    // 1,048,576 line feeds, the most lines a document has: 8,388,624 rows, far above the maximum.
    const std::string lineFeeds = tempPath("line-feeds.nfo"), out = tempPath("out.png");
    nfotest::writeFile(lineFeeds, std::string(1u << 20, '\n'));
#if defined(__SANITIZE_ADDRESS__)
    const std::string cap;  // the sanitizer's shadow needs the whole address space
#else
    // Were the picture allocated whole, 24 GB: a program that tried ends here instead.
    const std::string cap = "ulimit -v 4194304; exec ";
#endif
    expectOneLineError(run({"png", lineFeeds, out}, "", cap), "a million lines",
                       "pixels is more than the 720,000,000 this program draws");
    EXPECT_FALSE(std::filesystem::exists(out));
    // The same lines in part are drawn: the limit is the picture's, not the document's.
    const auto part = run({"png", "--lines", "1000:10", lineFeeds, out});
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_EQ(readPng(nfotest::readFile(out)).height, 12 * 8);
    std::remove(lineFeeds.c_str());
    std::remove(out.c_str());
}

TEST(NfoTool, MemoryDoesNotGrowWithThePicturesHeight) {
    // A picture 100 times as tall as another costs about the same memory: it is drawn and written
    // a line at a time. Drawn whole, 20,000 lines held over 900 MB.
    const std::string small = tempPath("small.nfo"), tall = tempPath("tall.nfo"), out = tempPath("out.png");
    std::string line;
    for (int c = 0; c < 79; ++c) line += static_cast<char>(0xB0 + c % 3);
    line += '\n';
    std::string text;
    for (int i = 0; i < 200; ++i) text += line;
    nfotest::writeFile(small, text);
    for (int i = 0; i < 99; ++i) text += std::string(text.data(), 200 * line.size());
    nfotest::writeFile(tall, text);
    const auto first = run({"png", small, out});
    ASSERT_EQ(first.status, 0) << first.err;
    const long smallKiB = largestChildKiB();
    const auto second = run({"png", tall, out});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(readPng(nfotest::readFile(out)).height, 20002 * 8);
    EXPECT_LT(largestChildKiB(), smallKiB + 64 * 1024)
        << "a picture of 20,000 lines took " << largestChildKiB() / 1024 << " MB";
    for (const std::string& path : {small, tall, out}) std::remove(path.c_str());
}

TEST(NfoTool, TextKeepsLinesWholeWithTabStopsAndZeroBytesAsBlanks) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string file;
        std::string text;
    };
    const std::string longLine(200, 'x');
    // clang-format off
    const Case cases[] = {
        {"a line of 200 bytes is one line", {}, longLine + "\n", longLine + "\n"},
        {"an 81-byte line keeps no empty line after it", {}, std::string(81, 'y') + "\nz\n",
         std::string(81, 'y') + "\nz\n"},
        {"a long last line without its line feed", {}, longLine, longLine + "\n"},
        {"a zero byte is a blank", {}, std::string("ab\0cd\n", 6), "ab cd\n"},
        {"tab stops every 8 by default", {}, "a\tb\n\tc\n", "a       b\n        c\n"},
        {"--tabs 4", {"--tabs", "4"}, "a\tb\n", "a   b\n"},
        {"tab stops count from the line's start past 81 bytes", {"--tabs", "8"}, std::string(84, 'x') + "\ty\n",
         std::string(84, 'x') + "    y\n"},
        {"UTF-8 without an option", {}, "\xE2\x96\x88\xE2\x99\xAA\n", "\xE2\x96\x88\xE2\x99\xAB\n"},
        {"--cp437 keeps the bytes", {"--cp437"}, "\xC3\xA9\n", "\xE2\x94\x9C\xE2\x8C\x90\n"},
        {"UTF-16 LE with its mark", {}, std::string("\xFF\xFE\x88\x25\x41\x00\x0D\x00\x0A\x00", 10),
         "\xE2\x96\x88" "A\n"},
        {"UTF-16 BE with its mark", {}, std::string("\xFE\xFF\x25\x88\x00\x41\x00\x0A", 8), "\xE2\x96\x88" "A\n"},
    };
    // clang-format on
    const std::string file = tempPath("text.nfo");
    for (const Case& c : cases) {
        nfotest::writeFile(file, c.file);
        std::vector<std::string> args{"text"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(file);
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, c.text) << c.what;
        // Standard input reads the same way.
        args.back() = "-";
        EXPECT_EQ(run(args, file).out, c.text) << c.what << ", standard input";
    }
    std::remove(file.c_str());
}

TEST(NfoTool, PngExpandsTabsAsTextDoes) {
    const std::string tabbed = tempPath("tabbed.nfo"), spaced = tempPath("spaced.nfo"), four = tempPath("four.nfo");
    const std::string a = tempPath("a.png"), b = tempPath("b.png");
    nfotest::writeFile(tabbed, "a\tb\n\t\xDB\n");
    nfotest::writeFile(spaced, "a       b\n        \xDB\n");
    nfotest::writeFile(four, "a   b\n    \xDB\n");
    ASSERT_EQ(run({"png", tabbed, a}).status, 0);
    ASSERT_EQ(run({"png", spaced, b}).status, 0);
    EXPECT_EQ(nfotest::readFile(a), nfotest::readFile(b)) << "default tab stops every 8";
    ASSERT_EQ(run({"png", "--tabs", "4", tabbed, a}).status, 0);
    ASSERT_EQ(run({"png", four, b}).status, 0);
    EXPECT_EQ(nfotest::readFile(a), nfotest::readFile(b)) << "--tabs 4";
    for (const std::string& path : {tabbed, spaced, four, a, b}) std::remove(path.c_str());
}
