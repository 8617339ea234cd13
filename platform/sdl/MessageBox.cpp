// Message boxes over SDL's own box, which needs no window manager.
#include "platform/MessageBox.h"

#include <string>

#include "platform/sdl/Video.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <mutex>

namespace platform {

namespace {
constexpr int answerYes = 1;
constexpr int answerNo = 2;

// SDL shows the box from a forked child while the calling thread waits for it. A child must not
// outlive the program it belongs to (killed, or ended by a lost window): it dies with the thread
// that forked it, which only ends once the box is answered, unless the whole process goes.
thread_local bool showingBox = false;
pid_t boxParent = 0;

// The fork waits until the main thread is out of Xlib, whose locks the child needs.
void holdEventPump() {
    if (showingBox) eventPumpLock().lock();
}

void releaseEventPump() {
    if (showingBox) eventPumpLock().unlock();
}

void tieBoxChildToParent() {
    if (!showingBox) return;
    eventPumpLock().unlock();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != boxParent) _exit(1);  // the parent went before the tie was made
}
}  // namespace

bool messageBox(Window* owner, const char* text, const char* caption, BoxStyle style) {
    if (!acquireVideo()) return false;
    // SDL lists buttons right to left on X11 unless told otherwise.
    static const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answerYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answerNo, "No"},
    };
    static const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answerYes, "OK"},
    };
    // SDL's box draws a tab as a glyph of its own; the texts use tabs only as gaps.
    std::string message = text != nullptr ? text : "";
    for (char& c : message)
        if (c == '\t') c = ' ';
    SDL_MessageBoxData box{};
    // SDL has no question icon: the question is shown as information.
    box.flags = style == BoxStyle::Error     ? SDL_MESSAGEBOX_ERROR
                : style == BoxStyle::Warning ? SDL_MESSAGEBOX_WARNING
                                             : SDL_MESSAGEBOX_INFORMATION;
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = owner != nullptr ? owner->sdl : nullptr;
    box.title = caption;
    box.message = message.c_str();
    box.numbuttons = style == BoxStyle::YesNoQuestion ? 2 : 1;
    box.buttons = style == BoxStyle::YesNoQuestion ? yesNo : ok;
    static std::once_flag tie;
    std::call_once(tie, [] {
        boxParent = getpid();
        pthread_atfork(holdEventPump, releaseEventPump, tieBoxChildToParent);
    });
    int answer = -1;
    showingBox = true;
    const bool shown = SDL_ShowMessageBox(&box, &answer) == 0;
    showingBox = false;
    releaseVideo();
    return shown && style == BoxStyle::YesNoQuestion && answer == answerYes;
}

}  // namespace platform
