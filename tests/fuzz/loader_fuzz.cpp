// Fuzzes loadModule from memory: any input loads or fails, and what loads is sound.
#include <cstdio>
#include <cstdlib>

#include "tests/music/loader_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Low enough that inputs naming huge samples and patterns stay quick.
    xm::setSongHeapLimit(std::size_t(64) << 20);
    if (loadertest::loadImage(data, size)) {
        const std::string fault = loadertest::songFault();
        if (!fault.empty()) {
            std::fprintf(stderr, "loaded song is unsound: %s\n", fault.c_str());
            std::abort();
        }
    }
    loadertest::releaseSong();
    return 0;
}
