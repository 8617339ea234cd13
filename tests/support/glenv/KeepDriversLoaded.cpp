// Linked into test programs that make GL contexts. The GL driver stack is unloaded before
// LeakSanitizer looks, and what it still held then shows up as leaks with no names; kept loaded
// for the life of the process, its state stays reachable and only real leaks are reported.
#include <dlfcn.h>

// Read by LeakSanitizer where the program is built with it. SDL keeps per-thread state for
// threads it did not create (the render thread) and never frees it when they end; its D-Bus
// connection (screen-saver inhibition) keeps a buffer to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\nleak:libdbus-1.so\n"; }

namespace {

// Loaded on demand by the GL and EGL dispatch libraries, and by SDL; a missing one is skipped.
constexpr const char* driverLibraries[] = {
    "libEGL_mesa.so.0",
    "libGLX_mesa.so.0",
    "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    "libdbus-1.so.3",
};

struct KeepLoaded {
    KeepLoaded() {
        for (const char* name : driverLibraries) dlopen(name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
};
const KeepLoaded keepLoaded;

}  // namespace
