// zarvik-reader --pack run as a program: what it writes, what it refuses, and what it says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Payload.h"
#include "formats/XmWriter.h"
#include "tests/support/ReadFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A status of -1 means no exit status was obtained; it cannot be confused with a real one, which
// run() masks to 0..255.
struct Result {
    int status = -1;
    std::string out, err;
};

// The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
// closed before a program is started on it.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Makes one shell word of any text: inside single quotes only the quote itself is special, so it
// is written by closing, escaping and reopening. For example, it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives each test an empty folder named after it, runs the real programs there through the shell,
// and reads packed files back with the payload code itself. Tests build their inputs with
// writeFile and song, then compare the Result of run with what payloadOf finds.
class Pack : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = ::testing::TempDir() + "zarvik_pack_" + info->name() + "/";
        // Cleared first as well as last: files left by an interrupted run would upset the checks
        // that nothing was written.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // `program` with `args`, its output caught.
    Result run(const std::string& program, const std::vector<std::string>& args) {
        std::string command = quote(program);
        for (const std::string& a : args) command += " " + quote(a);
        // Both outputs go to fixed names that the next run overwrites, so they are read into the
        // Result at once. Input comes from /dev/null, so a program that reads it sees the end
        // instead of waiting.
        command += " >" + quote(folder + "out") + " 2>" + quote(folder + "err") + " </dev/null";
        Result r;
        const int raw = std::system(command.c_str());
        // The wait status holds the exit code in its second byte: a raw value of 256 is exit
        // status 1. A negative value means the shell could not be started.
        r.status = raw >= 0 ? (raw >> 8) & 0xFF : -1;
        r.out = testsupport::readText(folder + "out");
        r.err = testsupport::readText(folder + "err");
        return r;
    }

    // The payload a packed file carries; nothing for a plain one.
    std::optional<payload::Contents> payloadOf(const std::string& path, std::uint64_t* imageSize = nullptr) {
        const std::string file = testsupport::readText(path);
        // A file shorter than the trailer has no payload, and the pointer computed below would
        // fall before its first byte.
        if (file.size() < payload::trailerSize) return std::nullopt;
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
        // The file is read from its end: the trailer says where the program image stops, and the
        // payload starts at that offset.
        const auto location = payload::locate(bytes + file.size() - payload::trailerSize, file.size());
        if (!location) return std::nullopt;
        if (imageSize) *imageSize = location->imageSize;
        return payload::unpack(*location, bytes + location->imageSize);
    }

    // A module the player loads, of `length` positions whose second pattern has `rows` rows.
    std::string song(const std::string& name, int length, int rows) {
        xmwriter::Module m;
        m.channels = 2;
        m.addPattern(64);
        m.addPattern(rows);
        m.orders.assign(length, 0);
        // Only position 1 plays the second pattern, so `rows` sets how long that position lasts.
        // With one position the pattern is stored but not played, and `rows` has no effect on the
        // song.
        if (length > 1) m.orders[1] = 1;
        writeFile(folder + name, xmwriter::write(m));
        return folder + name;
    }

    std::string folder;
};

}  // namespace

TEST_F(Pack, ACopyOfTheProgramWithTheDocumentAndTheSongAfterIt) {
    writeFile(folder + "art.nfo", "\xDB\xDB art\r\n");
    // Three positions with 64 rows at position 1 do reach row 15, so no remark about the cue joins
    // the output expected below.
    const std::string music = song("song.xm", 3, 64);
    const Result r =
        run(ZARVIK_READER, {"--pack", folder + "packed", "--document", folder + "art.nfo", "--song", music});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(r.out, "wrote " + folder + "packed\n");
    std::uint64_t imageSize = 0;
    const auto contents = payloadOf(folder + "packed", &imageSize);
    ASSERT_TRUE(contents);
    // Compared whole, not bit by bit, so a stray UTF-8 or first-row flag would fail too.
    EXPECT_EQ(contents->flags, payload::HasDocument | payload::HasSong);
    EXPECT_EQ(std::string(contents->document.begin(), contents->document.end()), "\xDB\xDB art\r\n");
    EXPECT_EQ(std::string(contents->song.begin(), contents->song.end()), testsupport::readText(music));
    // The image is the program, byte for byte, and the copy may be run.
    EXPECT_EQ(testsupport::readText(folder + "packed").substr(0, imageSize), testsupport::readText(ZARVIK_READER));
    const auto permissions = std::filesystem::status(folder + "packed").permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

// The second pack is run by the packed copy itself and names only a song, so the document and its
// UTF-8 flag have to come from the payload that copy carries.
TEST_F(Pack, APackedProgramPacksAgainFromItsImageKeepingWhatIsNotGiven) {
    writeFile(folder + "art.nfo", "first\n");
    ASSERT_EQ(run(ZARVIK_READER, {"--pack", folder + "one", "--document", folder + "art.nfo", "--utf8"}).status, 0);
    // Sixteen rows end at row 15, just enough to reach the cue, so the flags below hold no
    // first-row flag.
    const std::string music = song("song.xm", 2, 16);
    const Result r = run(folder + "one", {"--pack", folder + "two", "--song", music});
    ASSERT_EQ(r.status, 0) << r.err;
    std::uint64_t imageSize = 0;
    const auto contents = payloadOf(folder + "two", &imageSize);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->flags, payload::HasDocument | payload::DocumentUtf8 | payload::HasSong);
    EXPECT_EQ(std::string(contents->document.begin(), contents->document.end()), "first\n");
    // Equality with the plain reader shows that the first payload was not carried along as part of
    // the image.
    EXPECT_EQ(testsupport::readText(folder + "two").substr(0, imageSize), testsupport::readText(ZARVIK_READER));
}

TEST_F(Pack, ASongThatNeverReachesTheCueIsRevealedWithItsFirstRow) {
    struct Case {
        const char* what;
        int length, rows;
        bool moved;
    };
    // Rows count from 0, so 15 rows end at row 14 and miss the cue by one, while 16 rows include
    // row 15. A single position misses it however many rows are asked for.
    const Case cases[] = {
        {"one position", 1, 64, true},
        {"15 rows at position 1", 2, 15, true},
        {"16 rows at position 1", 2, 16, false},
        {"a long song", 8, 64, false},
    };
    for (const Case& c : cases) {
        const std::string music = song("song.xm", c.length, c.rows);
        const Result r = run(ZARVIK_READER, {"--pack", folder + "packed", "--song", music});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
        const auto contents = payloadOf(folder + "packed");
        ASSERT_TRUE(contents) << c.what;
        EXPECT_EQ((contents->flags & payload::CueAtFirstRow) != 0, c.moved) << c.what;
        EXPECT_EQ(r.out.find("never reaches position 1, row 15") != std::string::npos, c.moved)
            << c.what << ": " << r.out;
        // The remark must share the line that reports the written file, so there is one line break
        // with or without it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.what << ": " << r.out;
    }
}

TEST_F(Pack, WhatCannotGoInIsRefusedInOneLineAndNothingIsWritten) {
    writeFile(folder + "art.nfo", "art\n");
    writeFile(folder + "noise.xm", std::string(4000, 'x'));
    std::vector<std::uint8_t> cut = xmwriter::write(xmwriter::simpleModule());
    // Forty bytes keep the 17-byte signature but end before the song length at offset 64, so this
    // file fails for its length, unlike the noise.
    cut.resize(40);
    writeFile(folder + "cut.xm", cut);
    std::filesystem::create_directories(folder + "folder");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* says;
    };
    // clang-format off
    const Case cases[] = {
        {"not a module", {"--song", folder + "noise.xm"}, "noise.xm is not an XM module (no \"Extended Module: \" signature)"},
        {"a cut module", {"--song", folder + "cut.xm"},
         "cut.xm is truncated (it ends at byte 40, before the song length at offset 64)"},
        {"a missing song", {"--song", folder + "missing.xm"}, "missing.xm: no such file"},
        {"a missing document", {"--document", folder + "missing.nfo"}, "missing.nfo: no such file"},
        {"a folder as the document", {"--document", folder + "folder"}, "folder: is a directory"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A good document comes first, so each refusal is due to the case's own arguments. Where a
        // case names another document, the option appears twice and the second must still be
        // refused.
        std::vector<std::string> args = {"--pack", folder + "packed", "--document", folder + "art.nfo"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(ZARVIK_READER, args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
        EXPECT_EQ(r.err.rfind("zarvik-reader: ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
        // This holds because the folder starts empty and no case in the loop is meant to succeed.
        EXPECT_FALSE(std::filesystem::exists(folder + "packed")) << c.what;
    }
    // The output path is an existing folder and the document is good, so the failure comes from
    // writing, not from reading an input.
    const Result unwritable = run(ZARVIK_READER, {"--pack", folder + "folder", "--document", folder + "art.nfo"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}

// The packer takes zarvik-xm's verdict on a song, in its words: what one refuses the other
// refuses with the same reason, and a song that ends early goes in with the same remark.
TEST_F(Pack, TheSongsVerdictAndItsWordsAreZarvikXmsOwn) {
    writeFile(folder + "art.nfo", "art\n");
    const std::string real =
        testsupport::readText(std::string(ZARVIK_CORPUS_DIR) + "/xm/flobopuyo__flobopuyo_gameover.xm");
    // The offsets in the cases below fit this exact module, so a different file must stop the test
    // here.
    ASSERT_EQ(real.size(), 30151u);
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::string b = real;
        b.at(at) = char(value);
        return b;
    };
    // A cut before the song length is refused, while the later cuts still load with a remark. The
    // sums are a header's start plus a field's place in it: the row count lies 5 bytes into a
    // pattern header, the sample count 27 bytes into an instrument header.
    const struct {
        const char* name;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"whole.xm", real, false},
        {"cut-40.xm", real.substr(0, 40), true},
        {"cut-94.xm", real.substr(0, 94), false},
        {"cut-in-pattern.xm", real.substr(0, 600), false},
        {"cut-in-sample-header.xm", real.substr(0, 1720), false},
        {"cut-at-last-byte.xm", real.substr(0, real.size() - 1), false},
        {"no-orders.xm", changed(64, 0), true},
        {"wide.xm", changed(68, 65), true},
        {"zero-rows.xm", changed(867 + 5, 0), true},
        {"seventeen-samples.xm", changed(1439 + 27, 17), true},
        {"noise.xm", std::string(4000, 'x'), true},
    };
    // Strips the program's name and the final line break so that two programs' messages can be
    // compared: "zarvik-xm: text" and its line break give "text". A message without that shape
    // comes back unchanged, so the comparison shows it in full.
    const auto said = [](const std::string& err, const std::string& program) {
        const std::string prefix = program + ": ";
        EXPECT_EQ(err.rfind(prefix, 0), 0u) << err;
        return err.size() > prefix.size() && err.back() == '\n'
                   ? err.substr(prefix.size(), err.size() - prefix.size() - 1)
                   : err;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = folder + c.name;
        writeFile(song, c.bytes);
        const Result xm = run(ZARVIK_XM, {"info", song});
        const Result packed =
            run(ZARVIK_READER, {"--pack", folder + "packed", "--document", folder + "art.nfo", "--song", song});
        EXPECT_EQ(xm.status, c.refused ? 1 : 0) << xm.err;
        EXPECT_EQ(packed.status, xm.status) << packed.err;
        if (c.refused) {
            EXPECT_EQ(said(packed.err, "zarvik-reader"), said(xm.err, "zarvik-xm"));
            EXPECT_FALSE(std::filesystem::exists(folder + "packed"));
        } else if (!xm.err.empty()) {
            // For a song that ends early zarvik-xm succeeds and puts the remark on its error
            // output; the packer must put the same words on standard output, after a semicolon.
            const std::string remark = said(xm.err, "zarvik-xm");
            EXPECT_NE(remark.find(" is truncated (it ends at byte "), std::string::npos) << remark;
            EXPECT_NE(packed.out.find("; " + remark), std::string::npos) << packed.out;
        } else {
            EXPECT_EQ(packed.out.find("truncated"), std::string::npos) << packed.out;
        }
        // Removed after each case, or a file packed by an accepted song would make the next
        // refusal look as if it had written one. Removing a file that is not there is no error.
        std::filesystem::remove(folder + "packed");
    }
}
