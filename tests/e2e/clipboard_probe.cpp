// Reads the X clipboard as another program pastes it: asks the CLIPBOARD selection's owner for
// UTF8_STRING and writes what arrives to standard output. Exit 1 when there is no owner or no
// answer within the time given (seconds, default 5).
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom target = XInternAtom(display, "ZARVIK_PASTE", False);
    if (XGetSelectionOwner(display, clipboard) == None) return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, target, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionNotify) continue;
        if (event.xselection.property == None) return 1;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, target, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success ||
            type != utf8 || format != 8)
            return 1;
        std::fwrite(data, 1, count, stdout);
        XFree(data);
        XCloseDisplay(display);
        return 0;
    }
    return 1;
}
