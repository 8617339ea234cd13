// The real modules of the shared corpus played once through by zarvik-xm: each must end within
// one row of the reference players' duration, and its loudness must rise and fall with theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "tool_support.h"

namespace {

const std::string corpus = ZARVIK_CORPUS_DIR;

// Fields of one line; the corpus files may end their lines with CR LF.
std::vector<std::string> split(std::string line, char by) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, by)) fields.push_back(field);
    return fields;
}

struct Reference {
    int tempo = 0, bpm = 0;
    double seconds = 0;       // the reference whose once-through ends as ours does
    double otherSeconds = 0;  // the other reference
};

std::map<std::string, Reference> readReferences() {
    std::map<std::string, Reference> refs;
    std::ifstream in(corpus + "/reference.tsv");
    std::string line;
    std::getline(in, line);
    const auto header = split(line, '\t');
    const auto column = [&](const char* name) {
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    // The durations are the 20th and 21st columns (the two players' own reports). No corpus
    // module names a missing pattern, so that difference of theirs does not choose between
    // them; they disagree by up to 0.2 s on three songs with jumps, and ours ends with the first.
    const std::size_t tempo = column("initial_tempo"), bpm = column("initial_bpm");
    while (std::getline(in, line)) {
        const auto f = split(line, '\t');
        if (f.size() < 21) continue;
        Reference r;
        r.tempo = std::stoi(f.at(tempo));
        r.bpm = std::stoi(f.at(bpm));
        r.seconds = std::stod(f.at(19));
        r.otherSeconds = std::stod(f.at(20));
        refs[f[0]] = r;
    }
    return refs;
}

// RMS level of each second, left and right, in dB of full scale, as fingerprint.py makes it.
std::vector<std::array<double, 2>> levelCurve(const std::vector<std::int16_t>& samples) {
    std::vector<std::array<double, 2>> curve;
    const std::size_t frames = samples.size() / 2;
    for (std::size_t start = 0; start < frames; start += 48000) {
        const std::size_t n = std::min<std::size_t>(48000, frames - start);
        std::array<double, 2> sums = {0, 0};
        for (std::size_t i = start; i < start + n; ++i)
            for (int c = 0; c < 2; ++c) sums[c] += double(samples[2 * i + c]) * samples[2 * i + c];
        std::array<double, 2> db;
        for (int c = 0; c < 2; ++c) {
            const double rms = std::floor(std::sqrt(sums[c] / double(n)));
            db[c] = rms <= 0 ? -120.0 : std::max(-120.0, 20 * std::log10(rms / 32768));
        }
        curve.push_back(db);
    }
    return curve;
}

// The reference fingerprints: per second, the first player's left and right, then the second's.
std::vector<std::array<double, 4>> readFingerprint(const std::string& name) {
    std::vector<std::array<double, 4>> rows;
    std::ifstream in(corpus + "/fingerprints/" + name + ".csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const auto f = split(line, ',');
        std::array<double, 4> row = {-120, -120, -120, -120};
        for (std::size_t i = 0; i < 4 && i + 1 < f.size(); ++i)
            if (!f[i + 1].empty()) row[i] = std::stod(f[i + 1]);
        rows.push_back(row);
    }
    return rows;
}

struct Comparison {
    int seconds = 0;       // compared, both channels counted
    double offset = 0;     // median difference, ours minus theirs
    double meanAfter = 0;  // mean absolute difference once the offset is removed
};

// As fingerprint.py --compare: seconds where both are above -60 dB.
Comparison compare(const std::vector<std::array<double, 2>>& ours, const std::vector<std::array<double, 4>>& refs,
                   int player) {
    std::vector<double> diffs;
    for (std::size_t s = 0; s < ours.size() && s < refs.size(); ++s)
        for (int c = 0; c < 2; ++c) {
            const double a = ours[s][c], b = refs[s][2 * player + c];
            if (a > -60 && b > -60) diffs.push_back(a - b);
        }
    Comparison result;
    result.seconds = int(diffs.size());
    if (diffs.empty()) return result;
    std::vector<double> sorted = diffs;
    std::sort(sorted.begin(), sorted.end());
    result.offset = sorted[sorted.size() / 2];
    double sum = 0;
    for (double d : diffs) sum += std::abs(d - result.offset);
    result.meanAfter = sum / double(diffs.size());
    return result;
}

// The milliseconds of info's "duration: M:SS.mmm" line, or -1.
long long durationMs(const std::string& text) {
    for (const std::string& l : tooltest::lines(text)) {
        unsigned long long minutes = 0, seconds = 0, ms = 0;
        if (std::sscanf(l.c_str(), "duration: %llu:%llu.%llu", &minutes, &seconds, &ms) == 3)
            return static_cast<long long>((minutes * 60 + seconds) * 1000 + ms);
    }
    return -1;
}

class CorpusOnce : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusOnce, EndsWithinOneRowAndFollowsTheReferenceLevels) {
    const std::string file = GetParam();
    static const auto references = readReferences();
    ASSERT_TRUE(references.count(file)) << file;
    const Reference& ref = references.at(file);

    const std::string wav = tooltest::tempPath("corpus.wav");
    const auto r = tooltest::run({"render", "--once", corpus + "/xm/" + file, wav});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto samples = tooltest::readWav(wav);
    std::remove(wav.c_str());
    const double seconds = double(samples.size() / 2) / 48000;
    EXPECT_NEAR(tooltest::songSeconds(r.out), seconds, 0.0005);
    // info steps the same once-through without mixing: the same frames, to the millisecond.
    const auto info = tooltest::run({"info", corpus + "/xm/" + file});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(durationMs(info.out), static_cast<long long>((samples.size() / 2 * 1000 + 24000) / 48000)) << info.out;

    const double row = ref.tempo * 2.5 / ref.bpm;
    EXPECT_NEAR(seconds, ref.seconds, row)
        << file << ": one row is " << row << " s; the other reference says " << ref.otherSeconds;

    const std::string name = file.substr(0, file.size() - 3);
    const auto refs = readFingerprint(name);
    const auto ours = levelCurve(samples);
    for (int player = 0; player < 2; ++player) {
        const Comparison c = compare(ours, refs, player);
        std::cout << file << " vs reference " << player << ": " << c.seconds << " channel-seconds, offset " << c.offset
                  << " dB, mean " << c.meanAfter << " dB after it\n";
        EXPECT_GT(c.seconds, int(std::min(ours.size(), refs.size())));
        EXPECT_LT(c.meanAfter, 1.5) << file << " against reference " << player;
    }
}

// info reports the header facts the reference table lists for the module.
TEST_P(CorpusOnce, InfoAgreesWithTheReferenceTable) {
    const std::string file = GetParam();
    std::ifstream in(corpus + "/reference.tsv");
    std::string line;
    std::getline(in, line);
    const auto header = split(line, '\t');
    std::map<std::string, std::string> facts;
    while (std::getline(in, line)) {
        const auto f = split(line, '\t');
        if (!f.empty() && f[0] == file)
            for (std::size_t i = 0; i < f.size() && i < header.size(); ++i) facts[header[i]] = f[i];
    }
    ASSERT_FALSE(facts.empty()) << file;
    const auto r = tooltest::run({"info", corpus + "/xm/" + file});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> info;
    for (const std::string& l : tooltest::lines(r.out)) {
        const auto colon = l.find(": ");
        if (colon != std::string::npos) info[l.substr(0, colon)] = l.substr(colon + 2);
    }
    EXPECT_EQ(info["channels"], facts["channels"]);
    EXPECT_EQ(info["song length"], facts["orders"]);
    EXPECT_EQ(info["restart position"], facts["restart"]);
    EXPECT_EQ(info["patterns"], facts["patterns"]);
    EXPECT_EQ(info["instruments"], facts["instruments"]);
    EXPECT_EQ(info["frequency table"], facts["freq_table"]);
    EXPECT_EQ(info["tempo"], facts["initial_tempo"]);
    EXPECT_EQ(info["bpm"], facts["initial_bpm"]);
    EXPECT_TRUE(info.count("title"));
}

std::vector<std::string> corpusModules() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(corpus + "/xm"))
        if (entry.path().extension() == ".xm") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Modules, CorpusOnce, ::testing::ValuesIn(corpusModules()), [](const auto& info) {
    std::string n = info.param.substr(0, info.param.size() - 3);
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
