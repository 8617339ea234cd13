// Writes the render identity table anew, after a deliberate change of the player's output:
//   write_render_checksums [OUT]   (OUT: the table in the source tree when not given)
#include <cstdio>
#include <fstream>

#include "tests/music/render_checksums.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: write_render_checksums [OUT]\n");
        return 2;
    }
    const char* path = argc == 2 ? argv[1] : ZARVIK_RENDER_CHECKSUMS;
    std::ofstream out(path);
    renderchecksums::writeTable(out, renderchecksums::pieces(ZARVIK_CORPUS_DIR, ZARVIK_FUZZ_SEEDS_DIR));
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_render_checksums: cannot write %s\n", path);
        return 1;
    }
    std::printf("wrote %s\n", path);
    return 0;
}
