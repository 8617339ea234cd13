// Real modules: each one in the corpus loads from memory and from its file alike and matches the
// reference facts; every prefix of a real module and of a many-featured made one loads or fails cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "formats/XmWriter.h"
#include "tests/music/loader_checks.h"
#include "tests/support/ReadFile.h"

namespace {

using xm::song;

const std::string corpus = ZARVIK_CORPUS_DIR;

using Row = std::map<std::string, std::string>;

// The first line names the columns, and each later line becomes a map from column name to text.
// Pairing stops at the shorter of the two lists, so a short line lacks its last keys and the
// caller's row.at throws for them. A file that does not open gives no rows.
std::vector<Row> readReference() {
    std::ifstream in(corpus + "/reference.tsv");
    std::vector<Row> rows;
    std::string line;
    std::vector<std::string> columns;
    // An empty field between two tabs is kept, but one after the last tab is not: "a\t" gives just
    // "a".
    auto split = [](const std::string& text) {
        std::vector<std::string> fields;
        std::stringstream stream(text);
        std::string field;
        while (std::getline(stream, field, '\t')) fields.push_back(field);
        return fields;
    };
    if (std::getline(in, line)) columns = split(line);
    while (std::getline(in, line)) {
        const auto fields = split(line);
        Row row;
        for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) row[columns[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

// The loaded song is global state, so it is released after each test and the next one starts
// without it.
class Corpus : public ::testing::Test {
protected:
    void TearDown() override { loadertest::releaseSong(); }
};

TEST_F(Corpus, EveryModuleLoadsAndMatchesTheReference) {
    const auto reference = readReference();
    // Without this count, a missing or shortened reference file would let the loop below pass with
    // little or nothing checked.
    ASSERT_EQ(reference.size(), 13u);
    for (const Row& row : reference) {
        const std::string name = row.at("file");
        SCOPED_TRACE(name);
        const std::string path = corpus + "/xm/" + name;
        const auto image = testsupport::readBytes(path);
        ASSERT_FALSE(image.empty());

        ASSERT_TRUE(loadertest::loadImage(image));
        EXPECT_EQ(loadertest::songFault(), "");
        // Taken now because the load from the path further down replaces the song.
        const std::uint64_t fromMemory = loadertest::songDigest();
        EXPECT_EQ(song.channelCount, std::stoul(row.at("channels")));
        EXPECT_EQ(song.songLength, std::stoul(row.at("orders")));
        EXPECT_EQ(song.restartPosition, std::stoul(row.at("restart")));
        EXPECT_EQ(song.patternCount, std::stoul(row.at("patterns")));  // no order names a missing one
        EXPECT_EQ(song.instrumentCount, std::stoul(row.at("instruments")));
        EXPECT_EQ(song.defaultTempo, std::stoul(row.at("initial_tempo")));
        EXPECT_EQ(song.defaultBpm, std::stoul(row.at("initial_bpm")));
        EXPECT_EQ((song.flags & xm::SongLinear) ? "linear" : "amiga", row.at("freq_table"));
        // Empty sample slots are null, so the non-null ones over all instruments make up the
        // total.
        unsigned samples = 0;
        for (int i = 0; i < song.instrumentCount; ++i)
            for (const xm::Sample* s : song.instruments[i].samples) samples += s != nullptr;
        EXPECT_EQ(samples, std::stoul(row.at("samples")));
        // The division drops the fraction: 125 BPM gives 960 samples.
        EXPECT_EQ(song.samplesPerTick, 120000u / song.defaultBpm);

        ASSERT_TRUE(loadertest::loadPath(path));
        EXPECT_EQ(loadertest::songDigest(), fromMemory) << "the file source read other bytes";
    }
}

// Lengths grow by one byte below everyByteUpTo and by stride from there on. A prefix that fails to
// load is accepted; one that loads must show no fault.
void loadEveryPrefix(const std::vector<std::uint8_t>& image, std::size_t everyByteUpTo, std::size_t stride) {
    int loaded = 0;
    std::size_t length = 0;
    while (length <= image.size()) {
        if (loadertest::loadImage(image.data(), length)) {
            ++loaded;
            const std::string fault = loadertest::songFault();
            // A fatal assertion leaves only this helper, not the test that called it.
            ASSERT_EQ(fault, "") << "prefix of " << length << " bytes";
        }
        length += length < everyByteUpTo ? 1 : stride;
    }
    // The stride can step over the full size: from 8192 in steps of 37 the last length tried for
    // 12825 bytes is 12817. The whole image is therefore loaded once more.
    ASSERT_TRUE(loadertest::loadImage(image));
    EXPECT_GT(loaded, 0);
}

TEST_F(Corpus, EveryPrefixOfARealModule) {
    const auto image = testsupport::readBytes(corpus + "/xm/vodovod__walk.xm");  // patterns, then 128 instruments
    // The step limits and the cut of 100 bytes below are chosen for this very file, so its size is
    // pinned.
    ASSERT_EQ(image.size(), 12825u);
    loadEveryPrefix(image, 8192, 37);
    // A prefix that ends inside the sample data still has the whole structure.
    ASSERT_TRUE(loadertest::loadImage(image.data(), image.size() - 100));
    EXPECT_EQ(song.instrumentCount, 128);
}

TEST_F(Corpus, EveryPrefixOfAModuleWithEveryFeature) {
    xmwriter::Module m;
    m.channels = 3;
    // Only three patterns are added, so order 5 makes the loader supply the patterns in between as
    // well.
    m.orders = {0, 1, 2, 5};
    xmwriter::Pattern& p = m.addPattern(16);
    for (int r = 0; r < 16; ++r) p.at(r, r % 3) = {static_cast<std::uint8_t>(r + 40), 2, 0x30, 0x0A, 0x0F};
    m.addPattern(8).omitData = true;
    m.addPattern(4).packing = xmwriter::Packing::Plain;
    xmwriter::Instrument& a = m.addInstrument();
    a.volumeEnvelope =
        xmwriter::envelope({{0, 64}, {8, 20}, {30, 0}}, xmwriter::EnvelopeOn | xmwriter::EnvelopeSustain, 1);
    // Nine values are an odd count, so the last packed byte has one nibble to spare.
    xmwriter::Sample& compressed = a.addSample({1, 2, 4, 8, 16, 32, 64, 32, 16});
    compressed.compressed = true;
    xmwriter::Sample& wide = a.addSample({1000, -1000, 2000, -2000, 0}, true);
    wide.loopType = xmwriter::LoopPingPong;
    wide.loopStart = 1;
    wide.loopLength = 3;
    m.addInstrument().headerSize = 29;
    xmwriter::Instrument& c = m.addInstrument();
    c.headerSize = 33;
    xmwriter::Instrument& d = m.addInstrument();
    // A forward loop of 150 frames is short enough to get unrolled copies too.
    xmwriter::Sample& looped = d.addSample(std::vector<std::int16_t>(300, 5));
    looped.loopType = xmwriter::LoopForward;
    looped.loopStart = 100;
    looped.loopLength = 150;
    // The limit of 1 MiB lies far above this image's size, so no byte length is skipped.
    loadEveryPrefix(xmwriter::write(m), 1u << 20, 1);
}

// The fuzzers' starting points and the inputs they once found.
TEST_F(Corpus, FuzzSeedsAndRegressionsLoadOrFailCleanly) {
    // The folders are found relative to this source file, so the source tree must be present when
    // the test runs.
    const auto fuzz = std::filesystem::path(__FILE__).parent_path() / ".." / "fuzz";
    int files = 0;
    for (const char* folder : {"seeds", "regressions"}) {
        ASSERT_TRUE(std::filesystem::is_directory(fuzz / folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(fuzz / folder)) {
            // Other files in these folders are passed over and do not count towards the total.
            if (entry.path().extension() != ".bin" && entry.path().extension() != ".xm") continue;
            SCOPED_TRACE(entry.path().filename().string());
            ++files;
            if (loadertest::loadImage(testsupport::readBytes(entry.path().string()))) {
                EXPECT_EQ(loadertest::songFault(), "");
            }
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
