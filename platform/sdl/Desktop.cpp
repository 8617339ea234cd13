// The clipboard and the pointer's shape over SDL. The X clipboard is served by the thread that
// pumps the window's events, so both are set from there.
#include "platform/Desktop.h"

#include "platform/sdl/Video.h"

namespace platform {

const char* const lineEnd = "\n";

bool setClipboardText(Window* window, const char* utf8) {
    return window != nullptr && utf8 != nullptr && SDL_SetClipboardText(utf8) == 0;
}

void setHandPointer(Window* window, bool hand) {
    if (window == nullptr) return;
    // Made once and kept: SDL frees the cursors with the video subsystem.
    static SDL_Cursor* handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    SDL_SetCursor(hand && handCursor != nullptr ? handCursor : SDL_GetDefaultCursor());
}

}  // namespace platform
