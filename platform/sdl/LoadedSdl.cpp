// Resolves the SDL functions once, on the first call, by name.
#include "platform/sdl/LoadedSdl.h"

#include <dlfcn.h>

namespace platform {

namespace {

const LoadedSdl* load() {
    // RTLD_DEFAULT finds SDL where the program links it; otherwise its shared library, by the
    // name its run-time package installs. It is never unloaded.
    void* from = RTLD_DEFAULT;
    if (dlsym(from, "SDL_OpenAudioDevice") == nullptr) from = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (from == nullptr) return nullptr;
    static LoadedSdl functions;
    bool complete = true;
    const auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(from, name));
        complete = complete && function != nullptr;
    };
    find(functions.wasInit, "SDL_WasInit");
    find(functions.setHint, "SDL_SetHint");
    find(functions.resetHint, "SDL_ResetHint");
    find(functions.initSubSystem, "SDL_InitSubSystem");
    find(functions.quitSubSystem, "SDL_QuitSubSystem");
    find(functions.openAudioDevice, "SDL_OpenAudioDevice");
    find(functions.closeAudioDevice, "SDL_CloseAudioDevice");
    find(functions.pauseAudioDevice, "SDL_PauseAudioDevice");
    find(functions.lockAudioDevice, "SDL_LockAudioDevice");
    find(functions.unlockAudioDevice, "SDL_UnlockAudioDevice");
    find(functions.setThreadPriority, "SDL_SetThreadPriority");
    return complete ? &functions : nullptr;
}

}  // namespace

const LoadedSdl* loadedSdl() {
    static const LoadedSdl* const functions = load();
    return functions;
}

}  // namespace platform
