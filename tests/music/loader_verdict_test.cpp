// One verdict on a module from every way in: the offline loader from memory and from a file, the
// look before packing, and xmPlay; a refusal names the field or the offset, and a module that
// loads although it ends early says where it ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "music/Internal.h"
#include "music/ModuleCheck.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "tests/support/HandDevice.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempName.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using xm::Refusal;

// 8 channels, 2 patterns (at 336 and 867), 3 instruments: the first without samples (at
// 1406), the second with one at 1439 (its sample header at 1702, data 1742 to 20898), the third
// with one at 20898 (header at 21161, data 21201 to the end at 30151).
const std::string realModule = std::string(ZARVIK_CORPUS_DIR) + "/xm/flobopuyo__flobopuyo_gameover.xm";

// The same image judged by each route; `playResult` stands apart because `xmPlay` answers with a
// number and leaves its verdict to `lastLoadVerdict`.
struct Verdicts {
    xm::ModuleVerdict memory, file, check, played;
    int playResult = 0;
};

// Takes the routes one after another, since they share one player. Each loaded song is unloaded
// before the next route starts, and `xmPlay` comes last because `loadSong` and `checkModule`
// answer `PlayerBusy` while a song plays.
Verdicts allVerdicts(const Bytes& image) {
    Verdicts v;
    v.memory = xm::loadSong(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY);
    xm::unloadSong();
    const std::string path = testsupport::tempName("zarvik_verdict.xm");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // `loadSong` opens the same path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    v.file = xm::loadSong(path.c_str(), 0, XM_SOURCE_FILE);
    xm::unloadSong();
    std::remove(path.c_str());
    // Needs an idle player: moved below `xmPlay`, it would report `PlayerBusy` for each image that
    // loads.
    v.check = xm::checkModule(image.data(), std::uint32_t(image.size()));
    v.playResult = xmPlay(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY);
    // Read before the player is stopped, as stopping is itself a call to `xmPlay`.
    v.played = xm::lastLoadVerdict();
    xmPlay(nullptr, 0, 0);
    return v;
}

// Writes low byte first, as the module stores its fields: 300 (0x012C) at offset 64 puts 0x2C at
// 64 and 0x01 at 65. `at` throws if the field lies outside the image.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = std::uint8_t(v);
    b.at(at + 1) = std::uint8_t(v >> 8);
}
// Low half first, so 0x7FFFFFF0 becomes the bytes F0 FF FF 7F.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, std::uint16_t(v));
    put16(b, at + 2, std::uint16_t(v >> 16));
}

// Holds one intact module from which the tests derive damaged ones, and puts a hand-driven device
// in place of the real one, so that `xmPlay` can be called without sound hardware.
class LoaderVerdict : public ::testing::Test {
protected:
    void SetUp() override {
        // Never moved on: xmPlay gets as far as it can, and the feed thread waits.
        testsupport::HandDevice::played = 0;
        // Has to be set before a test first calls `xmPlay`.
        xm::setAudioDeviceOpener(testsupport::HandDevice::openOne);
        whole = testsupport::readBytes(realModule);
        // The offsets and cut points in the tests belong to this very file. With another file they
        // would point at the wrong fields, so a different size ends the test before its body runs.
        ASSERT_EQ(whole.size(), 30151u) << realModule;
    }
    // Also runs when an assertion has ended a test early with the song still playing. The player
    // is stopped first, while the opener it was started with is still in place.
    void TearDown() override {
        xmPlay(nullptr, 0, 0);
        xm::setAudioDeviceOpener(nullptr);
    }
    // The first `bytes` bytes; the count must not exceed the size of `whole`. `cut(0)` gives an
    // empty image, whose data pointer may be null.
    Bytes cut(std::size_t bytes) const { return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(bytes)); }
    // Applies the change to a copy, so `whole` stays intact and no case sees the damage of
    // another.
    Bytes changed(const std::function<void(Bytes&)>& change) const {
        Bytes b = whole;
        change(b);
        return b;
    }
    Bytes whole;
};

}  // namespace

// Case offsets are the start of a pattern or instrument plus the place of a field in it: 867 + 5
// is the row count of pattern 1, and 1439 + 27 the sample count of instrument 2. That count is why
// a cut at 1460 loads as an instrument without samples and gives no remark, while a cut at 1470,
// just past the count, is reported as ending in the header.
TEST_F(LoaderVerdict, EveryWayInComesToTheSameVerdictAndSaysWhy) {
    // clang-format off
    const struct Case {
        const char* what;
        Bytes image;
        Refusal refusal;
        std::string says;  // the refusal's detail, or where a module that loads ends (empty: whole)
        // Where the bytes ran out for a module that loads all the same, which is the size of the
        // image; -1 for a refusal and for a module that counts as whole.
        std::int64_t endsAt;
    } cases[] = {
        {"the whole module", whole, Refusal::None, "", -1},
        {"no bytes", cut(0), Refusal::Empty, "", -1},
        {"cut in the signature", cut(10), Refusal::NotXm, "no \"Extended Module: \" signature", -1},
        {"cut before the song length", cut(40), Refusal::Truncated,
         "it ends at byte 40, before the song length at offset 64", -1},
        {"cut inside the song length", cut(64 + 1), Refusal::Truncated,
         "it ends at byte 65, before the pattern count at offset 70", -1},
        {"cut inside the pattern count", cut(71), Refusal::None, "the header at offset 0", 71},
        {"cut in the order list", cut(94), Refusal::None, "the header at offset 0", 94},
        {"cut in a pattern header", cut(340), Refusal::None, "pattern 0 at offset 336", 340},
        {"cut in a pattern's data", cut(600), Refusal::None, "pattern 0 at offset 336", 600},
        // An instrument left off whole reads as one without samples, as trackers leave them.
        {"cut after the patterns", cut(1406), Refusal::None, "", -1},
        {"cut before an instrument's sample count", cut(1460), Refusal::None, "", -1},
        {"cut after an instrument's sample count", cut(1470), Refusal::None, "the header of instrument 2 at offset 1439",
         1470},
        {"cut in a sample header", cut(1720), Refusal::None, "the sample headers of instrument 2 at offset 1702", 1720},
        {"cut in sample data", cut(10000), Refusal::None, "the sample data of instrument 2 at offset 1742", 10000},
        {"cut at the last byte", cut(30150), Refusal::None, "the sample data of instrument 3 at offset 21201", 30150},
        {"song length 0", changed([](Bytes& b) { put16(b, 64, 0); }), Refusal::Malformed,
         "song length 0 at offset 64; 1 to 256 wanted", -1},
        {"song length 300", changed([](Bytes& b) { put16(b, 64, 300); }), Refusal::Malformed,
         "song length 300 at offset 64; 1 to 256 wanted", -1},
        {"no patterns", changed([](Bytes& b) { put16(b, 70, 0); }), Refusal::Malformed,
         "pattern count 0 at offset 70; at least 1 wanted", -1},
        {"65 channels", changed([](Bytes& b) { put16(b, 68, 65); }), Refusal::Unsupported, "65 channels", -1},
        {"no channels", changed([](Bytes& b) { put16(b, 68, 0); }), Refusal::Unsupported, "0 channels", -1},
        {"a pattern of 0 rows", changed([](Bytes& b) { put16(b, 867 + 5, 0); }), Refusal::Malformed,
         "pattern 1 at offset 867 has 0 rows; 1 to 256 wanted", -1},
        {"a pattern of 257 rows", changed([](Bytes& b) { put16(b, 867 + 5, 257); }), Refusal::Malformed,
         "pattern 1 at offset 867 has 257 rows; 1 to 256 wanted", -1},
        {"17 samples", changed([](Bytes& b) { b[1439 + 27] = 17; }), Refusal::Malformed,
         "instrument 2 at offset 1439 has 17 samples; at most 16", -1},
        {"sample headers of 41 bytes", changed([](Bytes& b) { put32(b, 1439 + 29, 41); }), Refusal::Malformed,
         "instrument 2 at offset 1439 has sample headers of 41 bytes; at most 40", -1},
        {"a sample of 2^22 frames", changed([](Bytes& b) { put32(b, 21161, 1u << 22); }), Refusal::Malformed,
         "sample of 4194304 frames at offset 21161 in instrument 3; below 4194304 wanted", -1},
        // The header says the instrument runs on past the end of the file.
        {"an instrument header beyond the end", changed([](Bytes& b) { put32(b, 1439, 0x7FFFFFF0); }), Refusal::None,
         "the header of instrument 2 at offset 1439", 30151},
        // The loader does not look at the signature; only a refusal is explained by it.
        {"no signature", changed([](Bytes& b) { b[0] = 'e'; }), Refusal::None, "", -1},
        {"no signature and song length 0", changed([](Bytes& b) { b[0] = 'e', put16(b, 64, 0); }), Refusal::NotXm,
         "no \"Extended Module: \" signature", -1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdicts v = allVerdicts(c.image);
        EXPECT_EQ(v.memory.refusal, c.refusal);
        // One column serves both outcomes: a module that loads is compared by where it ends, a
        // refused one by its reason.
        EXPECT_EQ(v.memory.loads() ? std::string(v.memory.endsIn) : std::string(v.memory.detail), c.says);
        EXPECT_EQ(v.memory.endsAt, c.endsAt);
        // The other routes are held against the memory verdict in every field, so even the text
        // that the table leaves out, such as `endsIn` of a refused module, has to agree.
        for (const xm::ModuleVerdict* other : {&v.file, &v.check, &v.played}) {
            EXPECT_EQ(other->refusal, v.memory.refusal);
            EXPECT_STREQ(other->detail, v.memory.detail);
            EXPECT_EQ(other->endsAt, v.memory.endsAt);
            EXPECT_STREQ(other->endsIn, v.memory.endsIn);
        }
        // A module that ends early still has `Refusal::None`, so it must play as well.
        EXPECT_EQ(v.playResult != 0, c.refusal == Refusal::None) << "xmPlay answers 0 for a refusal, else plays";
    }
}

// Checks the sentences shown to a user. The two functions complement each other: a refused module
// has no shortfall message, and one that loads has no refusal message.
TEST_F(LoaderVerdict, TheWordsNameTheModule) {
    // The size argument alone makes the cut; the buffer still holds the whole module.
    xm::ModuleVerdict v = xm::checkModule(whole.data(), 40);
    EXPECT_EQ(xm::refusalMessage(v, "song.xm"),
              "song.xm is truncated (it ends at byte 40, before the song length at offset 64)");
    EXPECT_EQ(xm::shortfallMessage(v, "song.xm"), "");
    v = xm::checkModule(whole.data(), 30150);
    EXPECT_EQ(xm::refusalMessage(v, "song.xm"), "");
    EXPECT_EQ(xm::shortfallMessage(v, "song.xm"),
              "song.xm is truncated (it ends at byte 30150, in the sample data of instrument 3 at offset 21201): the "
              "missing part plays as silence");
    // A malformed module gets a different sentence from a truncated one, with the detail in
    // brackets at the end.
    Bytes noOrders = whole;
    put16(noOrders, 64, 0);
    v = xm::checkModule(noOrders.data(), std::uint32_t(noOrders.size()));
    EXPECT_EQ(
        xm::refusalMessage(v, "song.xm"),
        "cannot load song.xm: not an XM module this player can play (song length 0 at offset 64; 1 to 256 wanted)");
}

// Loading and checking would replace the song being played, so both must be turned away without
// touching it.
TEST_F(LoaderVerdict, NoLookWhileASongPlays) {
    // Fatal on failure, because the expectations below mean nothing unless a song is playing.
    ASSERT_NE(xmPlay(whole.data(), std::uint32_t(whole.size()), XM_SOURCE_MEMORY), 0);
    // Copied into a string, so that the later comparison is of the text and not of a pointer to
    // the player's own storage.
    const std::string playing = xmGetTitle();
    const xm::ModuleVerdict loaded = xm::loadSong(whole.data(), std::uint32_t(whole.size()), XM_SOURCE_MEMORY);
    EXPECT_EQ(loaded.refusal, Refusal::PlayerBusy);
    EXPECT_EQ(xm::refusalMessage(loaded, "song.xm"), "cannot load song.xm: the player is playing a song");
    EXPECT_EQ(xm::checkModule(whole.data(), std::uint32_t(whole.size())).refusal, Refusal::PlayerBusy);
    EXPECT_TRUE(xm::playerActive()) << "the song plays on";
    EXPECT_EQ(std::string(xmGetTitle()), playing);
    EXPECT_NE(xm::song.patterns, nullptr) << "the playing song is left as it is";
    xmPlay(nullptr, 0, 0);
    // The same bytes that were refused above load now, which shows that only the playing song
    // stood in the way.
    EXPECT_TRUE(xm::loadSong(whole.data(), std::uint32_t(whole.size()), XM_SOURCE_MEMORY).loads()) << "once it stops";
    // `TearDown` stops the player but does not unload a song that came from `loadSong`.
    xm::unloadSong();
}

// The look that skips the sample data (the packer's, info's) refuses and remarks exactly as the
// whole load does: over every real module, fuzz seed and kept fuzz finding, whole and cut at a
// spread of points.
TEST_F(LoaderVerdict, SkippingTheSampleDataChangesNoVerdict) {
    std::vector<std::string> paths;
    for (const std::string& folder : {std::string(ZARVIK_CORPUS_DIR) + "/xm", std::string(ZARVIK_FUZZ_SEEDS_DIR),
                                      std::string(ZARVIK_FUZZ_SEEDS_DIR) + "/../regressions"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) paths.push_back(entry.path().string());
    // Keeps the test from passing on nothing when the folders are empty or nearly so.
    ASSERT_GE(paths.size(), 20u);
    for (const std::string& path : paths) {
        const Bytes image = testsupport::readBytes(path);
        // Seventeen sizes for each file, from empty (part 0) to whole (part 16). The product is
        // taken before the division: part 1 of 30151 bytes is 30151 / 16 = 1884.
        for (int part = 0; part <= 16; ++part) {
            const std::size_t size = image.size() * part / 16;
            SCOPED_TRACE(path + " cut at " + std::to_string(size));
            // This local hides the fixture's `whole`: inside the loop the name means the verdict
            // of the full load, not the module's bytes.
            const xm::ModuleVerdict whole = xm::loadSong(image.data(), std::uint32_t(size), XM_SOURCE_MEMORY);
            xm::unloadSong();
            // Same bytes and size as the full load; only the last argument differs, so any
            // difference in the verdicts comes from leaving out the sample data.
            const xm::ModuleVerdict look =
                xm::loadSong(image.data(), std::uint32_t(size), XM_SOURCE_MEMORY, xm::LoadParts::AllButSampleData);
            xm::unloadSong();
            EXPECT_EQ(look.refusal, whole.refusal);
            EXPECT_STREQ(look.detail, whole.detail);
            EXPECT_EQ(look.endsAt, whole.endsAt);
            EXPECT_STREQ(look.endsIn, whole.endsIn);
            // An empty image is exempt because its refusal carries no detail; each other refusal
            // must say why.
            if (!whole.loads() && whole.refusal != Refusal::Empty) {
                EXPECT_NE(whole.detail[0], '\0') << "a reason";
            }
        }
    }
}
