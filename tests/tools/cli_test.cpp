// zarvik-xm's help, its one-line errors, info and render on modules written for the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "formats/XmWriter.h"
#include "music/Song.h"
#include "tool_support.h"

namespace {

using tooltest::run;

std::string writeModule(const xmwriter::Module& m, const std::string& name) {
    const std::string path = tooltest::tempPath(name);
    const auto bytes = xmwriter::write(m);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Speed 6 at 125 BPM: a row is 6 x 960 frames.
constexpr int rowFrames = 5760;

xmwriter::Module rowsModule(int rows) {
    xmwriter::Module m = xmwriter::simpleModule();
    m.title = "test tune";
    m.patterns.clear();
    xmwriter::Pattern& p = m.addPattern(rows);
    p.at(0, 0) = {xmwriter::note("C-4"), 1, 0, 0, 0};
    return m;
}

TEST(ZarvikXmCli, HelpGoesToStandardOutputAndSucceeds) {
    const auto top = run({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_NE(top.out.find("zarvik-xm info FILE.xm"), std::string::npos) << top.out;
    EXPECT_NE(top.out.find("zarvik-xm render [--seconds N] [--once] FILE.xm OUT.wav|-"), std::string::npos);
    for (const char* command : {"info", "render"}) {
        const auto r = run({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_EQ(r.out.rfind(std::string("usage: zarvik-xm ") + command, 0), 0u) << r.out;
        EXPECT_TRUE(r.err.empty());
    }
}

TEST(ZarvikXmCli, FailuresAreOneLineOnStandardErrorWithStatusOne) {
    const std::string text = tooltest::tempPath("not-a-module.xm");
    std::ofstream(text) << "hello\n";
    const std::string module = writeModule(rowsModule(4), "four-rows.xm");
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"play-backwards"}, "unknown command 'play-backwards'"},
        {{"info"}, "info takes one FILE.xm"},
        {{"info", "/nonexistent/song.xm"}, "cannot read /nonexistent/song.xm"},
        {{"info", text}, "is not an XM module"},
        {{"info", ::testing::TempDir()}, "is a directory"},
        {{"render", module}, "render takes FILE.xm and OUT"},
        {{"render", "/nonexistent/song.xm", "out.wav"}, "cannot read /nonexistent/song.xm"},
        {{"render", text, tooltest::tempPath("x.wav")}, "is not an XM module"},
        {{"render", "--seconds", module, tooltest::tempPath("x.wav")}, "--seconds wants a number"},
        {{"render", "--seconds", "-3", module, tooltest::tempPath("x.wav")}, "--seconds wants a number"},
        {{"render", "--loud", module, tooltest::tempPath("x.wav")}, "unknown option '--loud'"},
        {{"render", module, "/nonexistent/dir/out.wav"}, "cannot write /nonexistent/dir/out.wav"},
    };
    // The bare command prints its usage instead, over several lines.
    const auto bare = run({});
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(bare.out.empty()) << bare.out;
    EXPECT_NE(bare.err.find("usage:"), std::string::npos) << bare.err;
    for (const auto& c : cases) tooltest::expectRefusal(c.args, c.says);
}

TEST(ZarvikXmCli, ARefusedModuleIsToldWhy) {
    const std::string fifo = tooltest::tempPath("fifo.xm");
    std::remove(fifo.c_str());
    ASSERT_EQ(std::system(("mkfifo " + tooltest::quote(fifo)).c_str()), 0);
    const std::string empty = tooltest::tempPath("empty.xm");
    std::ofstream(empty).close();
    const std::string text = tooltest::tempPath("text.xm");
    std::ofstream(text) << "hello\n";
    const auto whole = xmwriter::write(xmwriter::simpleModule());
    const auto cut = [&](std::size_t bytes, const std::string& name) {
        const std::string path = tooltest::tempPath(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(bytes));
        return path;
    };
    xmwriter::Module wide = xmwriter::simpleModule();
    wide.channelField = 65;
    xmwriter::Module none = xmwriter::simpleModule();
    none.channelField = 0;
    xmwriter::Module noOrders = xmwriter::simpleModule();
    noOrders.songLengthField = 0;
    const struct {
        std::string path;
        std::string says;  // after the path
    } cases[] = {
        {::testing::TempDir(), " is a directory"},
        {fifo, " is not a regular file"},  // no writer: reading it would wait for ever
        {"/dev/zero", " is not a regular file"},
        {empty, " is empty"},
        {text, " is not an XM module (no \"Extended Module: \" signature)"},
        {cut(40, "in-header.xm"), " is truncated (it ends at byte 40, before the song length at offset 64)"},
        {cut(69, "in-channels.xm"), " is truncated (it ends at byte 69, before the pattern count at offset 70)"},
        {writeModule(wide, "wide.xm"), " uses a feature this player does not support (65 channels)"},
        {writeModule(none, "none.xm"), " uses a feature this player does not support (0 channels)"},
        {writeModule(noOrders, "no-orders.xm"),
         ": not an XM module this player can play (song length 0 at offset 64; 1 to 256 wanted)"},
    };
    for (const auto& c : cases) {
        const auto r = run({"info", c.path});
        EXPECT_EQ(r.status, 1) << c.path;
        const std::string said = c.says[0] == ':' ? "zarvik-xm: cannot load " + c.path + c.says
                                                  : "zarvik-xm: " + c.path + c.says;
        EXPECT_EQ(r.err, said + "\n");
    }
    std::remove(fifo.c_str());
}

// The player reads nothing where a module ends early and plays it with silence there: so the
// tool takes it too, and says where it ends.
TEST(ZarvikXmCli, AModuleThatEndsEarlyIsTakenAndToldWhereItEnds) {
    const auto whole = xmwriter::write(xmwriter::simpleModule());
    const auto cut = [&](std::size_t bytes, const std::string& name) {
        const std::string path = tooltest::tempPath(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(whole.data()), std::streamsize(bytes));
        return path;
    };
    const std::size_t size = whole.size();
    const struct {
        std::string path;
        std::string endsIn;
    } cases[] = {
        {cut(300, "in-header-size.xm"), "it ends at byte 300, in the header at offset 0"},
        {cut(380, "in-pattern.xm"), "it ends at byte 380, in pattern 0 at offset 336"},  // its data: 345 to 411
        {cut(size - 40, "in-sample-header.xm"),
         "it ends at byte " + std::to_string(size - 40) + ", in the sample headers of instrument 1 at offset 674"},
        {cut(size - 1, "last-byte.xm"),
         "it ends at byte " + std::to_string(size - 1) + ", in the sample data of instrument 1 at offset 714"},
    };
    for (const auto& c : cases) {
        const auto r = run({"info", c.path});
        EXPECT_EQ(r.status, 0) << c.path << r.err;
        EXPECT_NE(r.out.find("channels: "), std::string::npos) << c.path << r.out;
        EXPECT_EQ(r.err,
                  "zarvik-xm: " + c.path + " is truncated (" + c.endsIn + "): the missing part plays as silence\n");
        std::remove(c.path.c_str());
    }
}

TEST(ZarvikXmCli, TrailingInstrumentsLeftOutOfTheFileAreEmpty) {
    // Some trackers write only the instruments up to the last one used; the loader reads the
    // missing ones as empty, and so the module is whole.
    xmwriter::Module m = xmwriter::simpleModule();
    m.instrumentCountField = 5;
    const auto r = run({"info", writeModule(m, "four-left-out.xm")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("instruments: 5"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "") << "a whole module";
}

TEST(ZarvikXmCli, InfoPrintsTheHeaderFacts) {
    xmwriter::Module m = rowsModule(4);
    m.channels = 6;
    m.orders = {0, 2, 1};
    m.addPattern(8);
    m.addPattern(8);
    m.restartPosition = 1;
    m.linear = false;
    m.tempo = 5;
    m.bpm = 157;
    m.addInstrument();
    const auto r = run({"info", writeModule(m, "info.xm")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "title: test tune\nchannels: 6\nsong length: 3\nrestart position: 1\npatterns: 3\n"
              "instruments: 2\nfrequency table: amiga\ntempo: 5\nbpm: 157\nduration: 0:01.592\n");
    // 20 rows of 5 ticks of 764 frames (120000 / 157) are 76,400 frames, 1.5917 s.
}

TEST(ZarvikXmCli, RenderWritesTheWholeSongUpToItsLastFrame) {
    // The end mostly falls inside a block of 1024 frames; the frames before it are the song's.
    // 63 rows are 362,880 frames, 354 blocks and 384 frames; 16 rows are 90 blocks exactly.
    const struct {
        int rows;
        bool once;
        const char* says;
    } cases[] = {
        {63, true, "song seconds: 7.560"},
        {63, false, "song seconds: 7.560"},
        {16, false, "song seconds: 1.920"},
        {1, true, "song seconds: 0.120"},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.rows) + (c.once ? "-once" : "");
        const std::string module = writeModule(rowsModule(c.rows), name + ".xm");
        const std::string wav = tooltest::tempPath(name + ".wav");
        std::vector<std::string> args = {"render", module, wav};
        if (c.once) args.insert(args.begin() + 1, "--once");
        const auto r = run(args);
        ASSERT_EQ(r.status, 0) << name << r.err;
        const auto samples = tooltest::readWav(wav);
        EXPECT_EQ(samples.size() / 2, std::size_t(c.rows * rowFrames)) << name;
        EXPECT_EQ(tooltest::lines(r.out).back(), c.says) << name;
        // The note still sounds in the song's last frames.
        int loud = 0;
        for (std::size_t i = samples.size() >= 64 ? samples.size() - 64 : 0; i < samples.size(); ++i)
            loud += samples[i] > 1000 || samples[i] < -1000;
        EXPECT_GT(loud, 32) << name;
    }
}

TEST(ZarvikXmCli, RenderStopsAfterTheGivenSecondsAlsoOnStandardOutput) {
    const std::string module = writeModule(rowsModule(16), "sixteen-rows.xm");
    const std::string wav = tooltest::tempPath("out.wav");
    auto r = run({"render", "--seconds", "0.5", module, wav});
    ASSERT_EQ(r.status, 0) << r.err;
    auto samples = tooltest::readWav(wav);
    EXPECT_EQ(samples.size(), 2u * 24000);
    EXPECT_EQ(tooltest::lines(r.out).back(), "song seconds: 0.500");
    int loud = 0;
    for (std::int16_t s : samples) loud += s > 1000 || s < -1000;
    EXPECT_GT(loud, 10000);  // the note sounds

    // Raw PCM on standard output, the same samples; the seconds line goes to standard error.
    r = run({"render", "--seconds", "0.5", module, "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.size(), 4u * 24000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(std::int16_t(tooltest::le(r.out, 2 * i, 2)), samples[i]) << i;
    EXPECT_EQ(tooltest::lines(r.err).back(), "song seconds: 0.500");
}

TEST(ZarvikXmCli, OnceStopsWhereTheOrderComesBackToAPlayedRow) {
    // Two orders of 8 rows; the last row of the second jumps back to order 0, so the song has no
    // end. Once through is exactly 16 rows; without --once the limit ends it.
    xmwriter::Module m = rowsModule(8);
    m.orders = {0, 1};
    m.addPattern(8).at(7, 0) = {0, 0, 0, xm::EffectPositionJump, 0x00};
    const std::string module = writeModule(m, "jump-back.xm");
    const std::string wav = tooltest::tempPath("once.wav");
    auto r = run({"render", "--once", module, wav});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tooltest::readWav(wav).size() / 2, std::size_t(16 * rowFrames));
    EXPECT_EQ(tooltest::lines(r.out).back(), "song seconds: 1.920");

    r = run({"render", "--seconds", "3", module, wav});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tooltest::readWav(wav).size() / 2, 3u * 48000);
}

TEST(ZarvikXmCli, RowsReplayedByAPatternLoopAreNotARevisit) {
    // Rows 2..5 loop three more times (E60 at row 2, E63 at row 5), then row 7 jumps back.
    xmwriter::Module m = rowsModule(8);
    m.patterns[0].at(2, 0) = {0, 0, 0, xm::EffectExtended, 0x60};
    m.patterns[0].at(5, 0) = {0, 0, 0, xm::EffectExtended, 0x63};
    m.patterns[0].at(7, 0) = {0, 0, 0, xm::EffectPositionJump, 0x00};
    const std::string wav = tooltest::tempPath("loop.wav");
    const auto r = run({"render", "--once", writeModule(m, "loop.xm"), wav});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(tooltest::readWav(wav).size() / 2, std::size_t((8 + 3 * 4) * rowFrames));
}

// Only play needs the audio layer: info and render start without SDL and what it brings along.
// The dynamic loader's own log lists every library the process loads.
TEST(ZarvikXmCli, InfoAndRenderLoadNoAudioLibrary) {
    const std::string module = writeModule(rowsModule(4), "module.xm");
    const std::string wav = tooltest::tempPath("out.wav");
    ASSERT_EQ(setenv("LD_DEBUG", "libs", 1), 0);
    const auto info = run({"info", module});
    const auto render = run({"render", module, wav});
    unsetenv("LD_DEBUG");
    for (const auto* r : {&info, &render}) {
        EXPECT_EQ(r->status, 0) << r->err;
        EXPECT_NE(r->err.find("libc.so"), std::string::npos) << "no loader log:\n" << r->err;
        EXPECT_EQ(r->err.find("libSDL2"), std::string::npos) << r->err;
    }
    std::remove(module.c_str());
    std::remove(wav.c_str());
}

}  // namespace

TEST(ZarvikXmCli, RenderGoesOnForADayOfSong) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "16.6 GB of samples take seconds in the plain build, minutes under the sanitizers";
#endif
    // A row that jumps back to itself: the song never ends, so only --seconds stops it, and a
    // day is 4,147,200,000 frames.
    xmwriter::Module m = xmwriter::simpleModule();
    m.patterns.clear();
    m.tempo = 31;
    m.bpm = 32;
    m.addPattern(1).at(0, 0) = {0, 0, 0, xm::EffectPositionJump, 0};
    const std::string module = writeModule(m, "forever.xm");
    const std::string err = tooltest::tempPath("stderr");
    const std::string command = tooltest::quote(ZARVIK_XM) + " render --seconds 86400 " + tooltest::quote(module) +
                                " - >/dev/null 2>" + tooltest::quote(err);
    ASSERT_EQ(std::system(command.c_str()), 0) << tooltest::readFile(err);
    EXPECT_EQ(tooltest::readFile(err), "song seconds: 86400.000\n");
    std::remove(err.c_str());
}
