// The generator stops the build, naming file and line, when a hand-edited source breaks a rule;
// the sources as committed give the bitmaps that were embedded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ReadFile.h"
#include "tests/support/TempName.h"

namespace {

namespace fs = std::filesystem;

// Runs the real generator program over a scratch copy of the resource sources and judges it by
// exit status, stderr text and output files. The fixture lays out `src` and `out` under a
// temporary directory, `edit` damages one source in place, and `run` starts the generator and
// fills `errors`. One test leaves the sources untouched and compares the results with the
// committed outputs; the other applies a table of single edits, each of which must be refused.
std::string readFile(const fs::path& path) { return testsupport::readText(path.string()); }

// The temporary stream closes at the end of the statement, so the text is on disk before the
// generator is started. Binary mode keeps line ends as they were given.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::tempName(std::string("resgen-test-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Also clears what an earlier round or an aborted run left under this name: `copy_file`
        // without options fails on an existing target, and old edits would otherwise add up. A
        // missing directory is no error here.
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "out");
        for (const char* file : {"glyphs.txt", "checkers.txt", "arrow.txt", "auto-scroll.txt", "icon.txt"})
            fs::copy_file(fs::path(ZARVIK_RESOURCE_SOURCES) / file, dir / "src" / file);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Exit status of the generator over the copied sources; its complaint lands in `errors`.
    int run() {
        const std::string command = std::string("\"") + ZARVIK_RESGEN + "\" --sources \"" + (dir / "src").string() +
                                    "\" --out \"" + (dir / "out").string() + "\" 2> \"" + (dir / "err").string() + "\"";
        const int status = std::system(command.c_str());
        // The shell's redirection truncates `err` on each run, so this holds the latest run's
        // messages only.
        errors = readFile(dir / "err");
        return status;
    }

    // Replaces the first occurrence of `from` after `anchor` in a source file.
    void edit(const char* file, const std::string& anchor, const std::string& from, const std::string& to) {
        std::string text = readFile(dir / "src" / file);
        // The search starts at the anchor's first character, so `from` may be the anchor itself,
        // as in the "glyph 0x42 66" cases. A missing anchor gives npos, from which nothing is
        // found, and the assertion below reports it.
        const std::size_t at = text.find(from, text.find(anchor));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        writeFile(dir / "src" / file, text);
    }

    fs::path dir;
    std::string errors;
};

TEST_F(Generator, CommittedSourcesGiveTheEmbeddedBitmaps) {
    ASSERT_EQ(run(), 0) << errors;
    for (const char* file :
         {"atlas.bmp", "checker-red.bmp", "checker-green.bmp", "checker-blue.bmp", "arrow.bmp", "auto-scroll.bmp"})
        EXPECT_EQ(readFile(dir / "out" / file), readFile(fs::path(ZARVIK_RESOURCE_OUTPUTS) / file)) << file;
    const std::string script = readFile(dir / "out" / "resources.rc");
    EXPECT_NE(script.find("APP_ICON ICON \"app.ico\""), std::string::npos);
    EXPECT_NE(script.find("2 BITMAP \"atlas.bmp\""), std::string::npos);
    EXPECT_NE(script.find("7 BITMAP \"auto-scroll.bmp\""), std::string::npos);
    // The icon theme's sizes: PNG width and height stand big-endian at bytes 16 and 20.
    for (unsigned size : {16u, 32u, 48u, 128u, 256u}) {
        const std::string png = readFile(dir / "out" / ("icon-" + std::to_string(size) + ".png"));
        ASSERT_GE(png.size(), 24u) << size;
        const auto word = [&](std::size_t at) {
            // The bytes go through uint8_t because a signed char of 0x80 or more would spread its
            // sign over the higher bits. For 256 the bytes are 0, 0, 1, 0, giving 1 << 8.
            return unsigned(std::uint8_t(png[at])) << 24 | unsigned(std::uint8_t(png[at + 1])) << 16 |
                   unsigned(std::uint8_t(png[at + 2])) << 8 | unsigned(std::uint8_t(png[at + 3]));
        };
        EXPECT_EQ(word(16), size);
        EXPECT_EQ(word(20), size);
    }
}

struct Breakage {
    const char* what;
    const char* file;
    const char* anchor;
    // A leading newline ties the match to the start of a row. In "a short row" the eight
    // characters `..###...` become the seven of `..###..`.
    const char* from;
    const char* to;
    const char* complaint;
};

// clang-format off
static const Breakage breakages[] = {
    {"ink in column 0", "glyphs.txt", "glyph 0x41 65", "\n..###...", "\n#.###...", "glyphs.txt:"},
    {"ink in column 7", "glyphs.txt", "glyph 0x41 65", "\n..###...", "\n..###..#", "columns 0 and 7"},
    {"ink in a blank cell", "glyphs.txt", "glyph 0x20 32", "\n........", "\n...#....", "must be blank"},
    {"a short row", "glyphs.txt", "glyph 0x41 65", "\n..###...", "\n..###..", "eight characters"},
    {"a glyph drawn twice", "glyphs.txt", "glyph 0x42 66", "glyph 0x42 66", "glyph 0x41 65", "drawn twice"},
    {"hex and decimal disagree", "glyphs.txt", "glyph 0x42 66", "glyph 0x42 66", "glyph 0x42 67", "disagree"},
    {"a colour with no character", "arrow.txt", "picture arrow", "colour # ffffff", "colour * ffffff", "no colour"},
    {"a picture of the wrong size", "arrow.txt", "picture arrow", "picture arrow 16 16", "picture arrow 16 15",
     "rows"},
};
// clang-format on

TEST_F(Generator, RefusesBrokenSourcesAndSaysWhere) {
    for (const Breakage& b : breakages) {
        SCOPED_TRACE(b.what);
        // The framework has already called this once; calling it again gives every case unedited
        // sources, so each complaint comes from its own edit alone.
        SetUp();
        edit(b.file, b.anchor, b.from, b.to);
        EXPECT_NE(run(), 0);
        // A nonzero status could also mean the program never started, so the message must match
        // too.
        EXPECT_NE(errors.find(b.complaint), std::string::npos) << errors;
        EXPECT_NE(errors.find(b.file), std::string::npos) << errors;
    }
}

}  // namespace
