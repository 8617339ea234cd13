// A million-line document: the heap its lines take against the size of the file, and the time
// to read it. Lines are the built-in document's, over and over, so their lengths are art's.
// Heap is glibc's count of bytes in use (mallinfo2), taken before loading and after.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/BuiltinDocument.h"
#include "document/Document.h"

namespace {

constexpr std::size_t lineCount = 1000000;

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct MillionLines {
    MillionLines() {
        char pattern[] = "/tmp/zarvik-document-bench-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0) return;
        path = pattern;
        std::string text;
        for (std::size_t j = 0; j < lineCount; ++j) {
            const std::string line = builtinDocumentLines[j % (builtinDocumentLineCount - 1)];
            text += line.size() > 80 ? line.substr(0, 80) : line;  // one line a line: 80 columns at most
            text += "\r\n";
        }
        bytes = text.size();
        ready = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
    }
    ~MillionLines() {
        if (!path.empty()) std::filesystem::remove(path);
    }
    std::string path;
    std::size_t bytes = 0;
    bool ready = false;
};

void millionLineDocument(benchmark::State& state) {
    static MillionLines file;
    if (!file.ready) {
        state.SkipWithError("cannot write the document");
        return;
    }
    std::size_t heap = 0, lines = 0;
    for (auto _ : state) {
        releaseDocument();
        const std::size_t before = heapInUse();
        loadDocument(file.path.c_str());
        heap = heapInUse() - before;
        lines = documentLineCount();
        releaseDocument();
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["file_bytes"] = static_cast<double>(file.bytes);
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["heap_per_file_byte"] = static_cast<double>(heap) / static_cast<double>(file.bytes);
    state.counters["heap_per_line"] = static_cast<double>(heap) / static_cast<double>(lines);
}

BENCHMARK(millionLineDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
