// The stills as PPM files: zarvik-scene-stills OUTDIR writes OUTDIR/NAME.ppm and prints "hour H".
#include <cstdio>
#include <string>

#include "tests/web/stills/SceneStills.h"

// Draws every still before opening a file, then writes them in turn; the hour is printed only once
// all are written, and the first file that fails ends the run with status 1.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: zarvik-scene-stills OUTDIR\n", stderr);
        return 2;
    }
    int hour = 0;
    const auto stills = drawStills(hour);
    if (stills.empty()) {
        std::fputs("zarvik-scene-stills: no GL window\n", stderr);
        return 1;
    }
    for (int i = 0; i < stillMomentCount; ++i) {
        const std::string path = std::string(argv[1]) + "/" + stillMoments[i].name + ".ppm";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return 1;
        // The pixels follow this header as bare RGB rows, 720 * 480 * 3 = 1036800 bytes.
        std::fprintf(file, "P6\n%d %d\n255\n", stillWidth, stillHeight);
        const bool written = std::fwrite(stills[i].data(), 1, stills[i].size(), file) == stills[i].size();
        // fclose comes first so the file is closed even after a short write, and it reports errors
        // in flushing buffered bytes.
        if (std::fclose(file) != 0 || !written) return 1;
    }
    std::printf("hour %d\n", hour);
    return 0;
}
