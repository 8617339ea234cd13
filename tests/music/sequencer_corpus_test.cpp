// The real corpus: every module plays from its start to its end (or for 20 minutes of song time)
// with the song state within range on every tick, and lasts, played once, what the reference
// players say. Under the sanitizers this also shows that no real module makes the sequencer
// read or compute out of bounds.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "sequencer_fixture.h"

namespace {

std::vector<std::string> corpusModules() {
    std::vector<std::string> paths;
    const std::filesystem::path dir = std::filesystem::path(ZARVIK_CORPUS_DIR) / "xm";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        if (entry.path().extension() == ".xm") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Seconds the two reference players give for a module played once, from reference.tsv.
std::pair<double, double> referenceSeconds(const std::string& file) {
    std::ifstream in(std::filesystem::path(ZARVIK_CORPUS_DIR) / "reference.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        if (fields.size() > 20 && fields[0] == file) return {std::stod(fields[19]), std::stod(fields[20])};
    }
    return {-1, -1};
}

// Whether a row of that position had a pattern loop (E6y, y > 0) in any channel.
bool rowLoops(std::uint32_t position, std::uint32_t row) {
    const xm::Song& s = xm::song;
    const std::uint8_t number = s.orders[position];
    if (number >= s.patternCount || !s.patterns[number].cells || row >= s.patterns[number].rows) return false;
    for (std::uint32_t c = 0; c < s.channelCount; ++c) {
        const xm::Cell& cell = s.patterns[number].cells[row * s.channelCount + c];
        if (cell.effect == xm::EffectExtended && (cell.parameter >> 4) == xm::ExtendedPatternLoop &&
            (cell.parameter & 15) != 0)
            return true;
    }
    return false;
}

class CorpusPlay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusPlay, PlaysToTheEndWithinRangeAndOnTime) {
    ASSERT_TRUE(xm::loadSong(GetParam().c_str(), 0, XM_SOURCE_FILE));
    xm::startRendering({.stopAtEnd = true});

    constexpr std::uint64_t limit = 20ull * 60 * 48000;  // frames of song time
    std::uint64_t frames = 0;
    std::uint64_t rowStartFrame = 0;
    std::uint64_t longestRow = 0;
    std::uint64_t onceFrames = 0;  // when the song first comes back to a row it played
    std::set<std::uint32_t> rowsPlayed;
    std::uint32_t lastPosition = 0;
    std::uint32_t lastRow = 0;
    bool ended = false;
    while (frames < limit) {
        const bool rowStart = xm::song.tick == 0;
        if (!xm::advanceTick()) {
            ended = true;
            break;
        }
        if (rowStart) {
            const std::uint32_t position = xm::song.songPosition;
            const std::uint32_t row = xm::song.row;
            if (!rowsPlayed.empty()) longestRow = std::max(longestRow, frames - rowStartFrame);
            rowStartFrame = frames;
            const bool looped = position == lastPosition && rowLoops(lastPosition, lastRow);
            if (!onceFrames && !looped && !rowsPlayed.insert(position << 16 | row).second) onceFrames = frames;
            lastPosition = position;
            lastRow = row;
        }
        ASSERT_EQ(seqtest::playingFault(), "")
            << "at " << xm::song.songPosition << ":" << xm::song.row << " tick " << xm::song.tick;
        frames += xm::song.framesLeftInTick;
    }
    if (ended && !onceFrames) onceFrames = frames;
    ASSERT_GT(onceFrames, 0u) << "neither ended nor came back within 20 minutes";

    // Within one row of either reference player.
    const auto [openmpt, xmp] = referenceSeconds(std::filesystem::path(GetParam()).filename().string());
    ASSERT_GT(openmpt, 0) << "no reference";
    const double seconds = double(onceFrames) / 48000;
    const double row = double(longestRow) / 48000 + 0.01;
    EXPECT_TRUE(std::abs(seconds - openmpt) <= row || std::abs(seconds - xmp) <= row)
        << seconds << " s against " << openmpt << " and " << xmp << " (a row is at most " << row << " s)";
    RecordProperty("once_seconds", std::to_string(seconds));

    xm::unloadSong();
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPlay, ::testing::ValuesIn(corpusModules()), [](const auto& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// Without the folder the suite above has no cases and passes: every module the reference table
// names must be there to be played.
TEST(CorpusPlay, EveryModuleOfTheReferenceTableIsThere) {
    std::ifstream in(std::filesystem::path(ZARVIK_CORPUS_DIR) / "reference.tsv");
    ASSERT_TRUE(in.is_open());
    std::set<std::string> present;
    for (const std::string& path : corpusModules()) present.insert(std::filesystem::path(path).filename().string());
    std::string line;
    std::getline(in, line);  // the column names
    int named = 0;
    while (std::getline(in, line)) {
        const std::string file = line.substr(0, line.find('\t'));
        if (file.empty()) continue;
        ++named;
        EXPECT_TRUE(present.count(file)) << file;
    }
    EXPECT_GT(named, 0);
}

}  // namespace
