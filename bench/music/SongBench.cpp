// Whole-song rendering speed: each corpus module played once through renderBlock, reported as
// song seconds per CPU second (times real time on one core).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "music/Offline.h"

namespace {

const std::string corpus = ZARVIK_CORPUS_DIR;

// Once-through durations from the corpus's reference table (its 21st column).
double referenceSeconds(const std::string& file) {
    // The table is read afresh on each call. A missing table, a file without a row or a row of
    // fewer than 21 columns falls through to 60 seconds.
    std::ifstream in(corpus + "/reference.tsv");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        if (f.size() > 20 && f[0] == file) return std::stod(f[20]);
    }
    return 60;
}

// Loads the module and sets rendering back to its start. Rendering is started even when the load
// failed, so callers check the result before they ask for blocks.
bool loadImage(const std::vector<char>& image) {
    const bool ok = xm::loadSong(image.data(), std::uint32_t(image.size()), XM_SOURCE_MEMORY).loads();
    xm::startRendering({.stopAtEnd = true});
    return ok;
}

void renderSong(benchmark::State& state, const std::vector<char>& image, double seconds) {
    // The fraction of a block is dropped. This count bounds the loop below, which also ends at the
    // first block that comes back without frames.
    const std::uint64_t blocks = std::uint64_t(seconds * xm::framesPerSecond / xm::blockFrames);
    double songSeconds = 0;
    for (auto _ : state) {
        // The song has to be loaded again for every pass, and only the rendering is to be
        // measured.
        state.PauseTiming();
        if (!loadImage(image)) {
            state.SkipWithError("module does not load");
            return;
        }
        state.ResumeTiming();
        std::uint64_t done = 0;
        while (done < blocks && xm::renderNextBlock().frames) ++done;
        songSeconds += double(done) * xm::blockFrames / xm::framesPerSecond;
    }
    // The rate divides by CPU time: 120 song seconds rendered in half a second give 240.
    state.counters["x_real_time"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsRate);
    xm::unloadSong();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The registered benchmarks read these images later, when they are run, so the images are kept
    // for the whole program.
    static std::vector<std::vector<char>> images;
    std::vector<std::string> files;
    if (std::filesystem::is_directory(corpus + "/xm"))
        for (const auto& e : std::filesystem::directory_iterator(corpus + "/xm"))
            if (e.path().extension() == ".xm") files.push_back(e.path().filename().string());
    // A directory lists its files in no fixed order; sorting keeps the benchmarks in the same
    // order from run to run.
    std::sort(files.begin(), files.end());
    // Each benchmark keeps a pointer to its element. Without the reserve a growing vector would
    // move its elements and leave the earlier pointers dangling.
    images.reserve(files.size());
    for (const std::string& f : files) {
        std::ifstream in(corpus + "/xm/" + f, std::ios::binary);
        images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Looked up at registration, so that no benchmark reads the table while it runs.
        const double seconds = referenceSeconds(f);
        const std::vector<char>* image = &images.back();
        // The name loses its ".xm": "tune.xm" is listed as BM_RenderSong/tune.
        benchmark::RegisterBenchmark(("BM_RenderSong/" + f.substr(0, f.size() - 3)).c_str(), [image, seconds](
                                                                                                 benchmark::State& s) {
            renderSong(s, *image, seconds);
        })->Unit(benchmark::kMillisecond);
    }
    // All of them in a row: the corpus's song seconds over its CPU seconds.
    std::vector<double> durations;
    // Same order as the images, so one index serves both.
    for (const std::string& f : files) durations.push_back(referenceSeconds(f));
    benchmark::RegisterBenchmark("BM_RenderCorpus", [durations](benchmark::State& s) {
        double songSeconds = 0;
        for (auto _ : s) {
            for (std::size_t i = 0; i < images.size(); ++i) {
                s.PauseTiming();
                const bool loaded = loadImage(images[i]);
                s.ResumeTiming();
                // A module that does not load adds neither song seconds nor rendering time, and
                // the others still count.
                if (!loaded) continue;
                const std::uint64_t blocks = std::uint64_t(durations[i] * xm::framesPerSecond / xm::blockFrames);
                std::uint64_t done = 0;
                while (done < blocks && xm::renderNextBlock().frames) ++done;
                songSeconds += double(done) * xm::blockFrames / xm::framesPerSecond;
            }
        }
        // One ratio of the two totals, so a long song weighs more than a short one.
        s.counters["x_real_time"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsRate);
        xm::unloadSong();
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
