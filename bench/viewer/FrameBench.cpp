// Render-thread CPU per frame of the reader scene under llvmpipe, offscreen: the built-in
// document, a dense page (60 lines of 80 block and box glyphs) and the backdrop alone, the text
// batched and (the _lists cases) by the font's display lists line by line. The CPU column is the
// calling thread's, the render thread's share; the driver's rasterizer threads work beside it,
// and the time column is the whole frame until drawn.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GLWindow.h"
#include "document/BuiltinDocument.h"
#include "document/Document.h"
#include "gfx/GLExtensions.h"
#include "gfx/InitialState.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "scene/SceneIntro.h"
#include "scene/SceneState.h"

namespace {

constexpr char className[] = "Zarvik frame bench";
constexpr int width = 720, height = 480;  // the viewer's client area

enum class Page { Builtin, Dense, Backdrop };

// One window and context for the whole run, made current on the benchmark thread.
struct Context {
    Context() {
        if (!platform::registerWindowClass(className)) return;
        window = platform::createWindow(className, width, height, false);
        if (window == nullptr || !platform::setPixelFormat(window)) return;
        context = platform::createGLContext(window);
        if (context == nullptr || !platform::makeCurrent(window, context) || !gfx::fetchBufferEntryPoints()) return;
        gfx::setInitialState();
        ready = true;
    }
    platform::Window* window = nullptr;
    platform::GLContextHandle context = nullptr;
    bool ready = false;
};

Context& context() {
    static Context instance;
    return instance;
}

// Every byte a block or box glyph (176 to 223), shifted by one per line.
const std::vector<std::string>& densePage() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> page(60);
        for (int j = 0; j < 60; ++j)
            for (int i = 0; i < 80; ++i) page[j].push_back(static_cast<char>(176 + (i + j) % 48));
        return page;
    }();
    return lines;
}

// One frame until drawn, on its own so that an instruction count can take the measured frames
// alone: with LP_NUM_THREADS=0 (rasterizing on this thread),
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measuredFrame*' viewer_bench ...
// gives the instructions of every measured frame and their number.
[[gnu::noinline]] void measuredFrame(SceneIntro& reader, platform::Window* window) {
    reader.update(1.0 / 60);
    platform::swapBuffers(window);
    // A swap on a window waits for the rasterizer; the offscreen one does not, so the time
    // column would count frames still being drawn.
    glFinish();
}

void fillDocument(Page page) {
    releaseDocument();
    document.linesFromFile = false;
    if (page == Page::Dense)
        for (const std::string& line : densePage()) document.lines.push_back(line.c_str());
    else
        document.lines.assign(builtinDocumentLines, builtinDocumentLines + builtinDocumentLineCount);
}

void frames(benchmark::State& state, Page page, bool displayLists, bool referencePasses = false) {
    Context& gl = context();
    if (!gl.ready) {
        state.SkipWithError("no GL context");
        return;
    }
    scene::state() = {};
    GLWindow window(false);
    auto reader = std::make_unique<SceneIntro>(&window, "");
    fillDocument(page);
    reader->initGL();
    scene::ViewState& view = scene::state().view;
    // At rest at the top, as after the opening glide, with nothing scrolling it away.
    view.textShown = page != Page::Backdrop;
    view.scrollY = 1;
    view.scrollEasing = false;
    view.autoScroll = false;
    scene::state().textByDisplayLists = displayLists;
    scene::state().referencePasses = referencePasses;
    for (int i = 0; i < 10; ++i) reader->update(1.0 / 60);
    glFinish();
    for (auto _ : state) measuredFrame(*reader, gl.window);
    glFinish();
    reader->releaseGL();
    reader.reset();
    state.SetLabel(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

BENCHMARK_CAPTURE(frames, builtin_lists, Page::Builtin, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, dense_lists, Page::Dense, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, builtin, Page::Builtin, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, dense, Page::Dense, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, backdrop, Page::Backdrop, false)->Unit(benchmark::kMillisecond);
// The passes as first written (every backdrop layer, the ribbons whole and depth-tested, every
// glyph depth-tested, every line walked), for the ratio to the cases above in one run.
BENCHMARK_CAPTURE(frames, builtin_as_first_written, Page::Builtin, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frames, dense_as_first_written, Page::Dense, false, true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The software rasterizer without a display, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
