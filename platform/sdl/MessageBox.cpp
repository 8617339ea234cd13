// Message boxes over SDL's own box, which needs no window manager.
#include "platform/MessageBox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/BoxProcess.h"
#include "platform/sdl/Video.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

extern char** environ;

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

#ifdef ZARVIK_BOXES_IN_OWN_PROCESS
constexpr bool boxesInOwnProcess = true;
#else
constexpr bool boxesInOwnProcess = false;
#endif
bool ownProgramServesBoxes = false;

// A box process answers with its exit status.
constexpr const char* boxRequest = "--zarvik-box-process";
constexpr int boxAnsweredNo = 0;
constexpr int boxAnsweredYes = 1;
constexpr int boxNotShown = 2;

// clang-format off
constexpr struct { BoxStyle style; const char* name; } styleNames[] = {
    {BoxStyle::YesNoQuestion, "question"},
    {BoxStyle::Warning, "warning"},
    {BoxStyle::Error, "error"},
    {BoxStyle::Information, "information"},
};
// clang-format on

const char* nameOf(BoxStyle style) {
    for (const auto& entry : styleNames)
        if (entry.style == style) return entry.name;
    return styleNames[3].name;
}

bool styleNamed(const char* name, BoxStyle& style) {
    for (const auto& entry : styleNames)
        if (std::strcmp(entry.name, name) == 0) {
            style = entry.style;
            return true;
        }
    return false;
}

bool showSdlBox(SDL_Window* owner, const char* text, const char* caption, BoxStyle style) {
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
    box.window = owner;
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
    return shown && style == BoxStyle::YesNoQuestion && answer == answerYes;
}

// The request is the program itself run again: nothing of this process's state goes with it.
bool boxFromOwnProgram(const char* text, const char* caption, BoxStyle style) {
    const std::string parent = std::to_string(getpid());
    const char* arguments[] = {"zarvik-reader", boxRequest, nameOf(style), caption, text, parent.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t child = 0;
    const int failed =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    pid_t ended = 0;
    do {
        ended = waitpid(child, &status, 0);
    } while (ended == -1 && errno == EINTR);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == boxAnsweredYes;
}
}  // namespace

bool isBoxRequest(int argc, char** argv) { return argc == 6 && std::strcmp(argv[1], boxRequest) == 0; }

int answerBoxRequest(int argc, char** argv) {
    BoxStyle style = BoxStyle::Information;
    if (argc != 6 || !styleNamed(argv[2], style)) return boxNotShown;
    // Goes with the program that asked, as a forked box does.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (std::to_string(getppid()) != argv[5]) return boxNotShown;
    // SDL's box needs no video of its own. Without it no thread is started here, so SDL's fork
    // for the box is made from a process of one thread.
    guardDisplayConnection();
    return showSdlBox(nullptr, argv[4], argv[3], style) ? boxAnsweredYes : boxAnsweredNo;
}

void serveBoxesFromOwnProgram() { ownProgramServesBoxes = boxesInOwnProcess; }

bool messageBox(Window* owner, const char* text, const char* caption, BoxStyle style) {
    // A box from another process cannot be owned by this one's window; in the builds that use
    // one, every box is centred on the screen.
    // Video is held while a box shows, from either process, so that losing the display then
    // ends this program as at any other moment.
    if (!acquireVideo()) return false;
    const bool yes = ownProgramServesBoxes ? boxFromOwnProgram(text != nullptr ? text : "", caption, style)
                                           : showSdlBox(owner != nullptr ? owner->sdl : nullptr, text, caption, style);
    releaseVideo();
    return yes;
}

}  // namespace platform
