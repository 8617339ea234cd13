// The few SDL functions that the audio device and the clock call, found when first needed: in
// the program itself when it links SDL (the viewer), else in SDL's shared library, loaded then.
// A program that never opens the audio device (zarvik-xm info and render) so starts without SDL
// and the many libraries SDL brings along.
#pragma once

#include <SDL.h>

namespace platform {

struct LoadedSdl {
    decltype(&SDL_WasInit) wasInit;
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_ResetHint) resetHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_OpenAudioDevice) openAudioDevice;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&SDL_LockAudioDevice) lockAudioDevice;
    decltype(&SDL_UnlockAudioDevice) unlockAudioDevice;
    decltype(&SDL_SetThreadPriority) setThreadPriority;
};

// Null when SDL is not to be had, or lacks one of them.
const LoadedSdl* loadedSdl();

}  // namespace platform
