// What the end-to-end tests ask the X server: the top-level windows, a window's pixels, the
// screen size, and a close request sent the way a window manager sends one.
//   x11probe windows        one line per child of the root window (see printWindow)
//   x11probe image WID      "width height hash plain" of the window's pixels (plain: 1 when
//                           every pixel has one colour, as before anything is drawn)
//   x11probe ppm WID PATH   the window's pixels as a binary PPM file
//   x11probe screen         "width height" of the screen
//   x11probe close WID      sends WM_DELETE_WINDOW
//   x11probe destroy WID    destroys the window, as another client (a window manager) may
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int failures = 0;

// A window may go away between listing and asking: report, do not abort.
int onError(Display*, XErrorEvent*) {
    ++failures;
    return 0;
}

std::string windowName(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == utf8) {
        name.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) XFree(data);
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) != 0 && plain != nullptr) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

// The decorations field of _MOTIF_WM_HINTS, or -1 when the window sets none.
long decorations(Display* display, Window window) {
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long result = -1;
    if (XGetWindowProperty(display, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && count >= 3) {
        const long* fields = reinterpret_cast<const long*>(data);
        if (fields[0] & 2) result = fields[2];  // MWM_HINTS_DECORATIONS
    }
    if (data != nullptr) XFree(data);
    return result;
}

// id mapped x y width height minWidth minHeight maxWidth maxHeight decorations <TAB> name
void printWindow(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return;
    XSizeHints hints{};
    long supplied = 0;
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (XGetWMNormalHints(display, window, &hints, &supplied)) {
        if (hints.flags & PMinSize) minW = hints.min_width, minH = hints.min_height;
        if (hints.flags & PMaxSize) maxW = hints.max_width, maxH = hints.max_height;
    }
    std::printf("0x%lx %d %d %d %d %d %d %d %d %d %ld\t%s\n", static_cast<unsigned long>(window),
                attributes.map_state == IsViewable ? 1 : 0, attributes.x, attributes.y, attributes.width,
                attributes.height, minW, minH, maxW, maxH, decorations(display, window),
                windowName(display, window).c_str());
}

int listWindows(Display* display) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 1;
    for (unsigned int i = 0; i < count; ++i) printWindow(display, children[i]);
    if (children != nullptr) XFree(children);
    return 0;
}

// FNV-1a over the 24-bit colour of every pixel, row by row.
int imageOf(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 1;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (image == nullptr) return 1;
    std::uint64_t hash = 14695981039346656037ull;
    const unsigned long first = XGetPixel(image, 0, 0) & 0xFFFFFF;
    bool plain = true;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xFFFFFF;
            plain = plain && pixel == first;
            for (int shift = 0; shift < 24; shift += 8) {
                hash ^= (pixel >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    std::printf("%d %d %016llx %d\n", image->width, image->height, static_cast<unsigned long long>(hash),
                plain ? 1 : 0);
    XDestroyImage(image);
    return 0;
}

int writePpm(Display* display, Window window, const char* path) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 1;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    if (image == nullptr) return 1;
    std::FILE* file = std::fopen(path, "wb");
    if (file != nullptr) {
        std::fprintf(file, "P6\n%d %d\n255\n", image->width, image->height);
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                              static_cast<unsigned char>(pixel >> 8),
                                              static_cast<unsigned char>(pixel)};
                std::fwrite(rgb, 1, 3, file);
            }
        std::fclose(file);
    }
    XDestroyImage(image);
    return file != nullptr ? 0 : 1;
}

int sendClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11probe windows | image WID | ppm WID PATH | screen | close WID | destroy WID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(onError);
    const std::string command = argv[1];
    const Window target = argc > 2 ? static_cast<Window>(std::strtoul(argv[2], nullptr, 0)) : 0;
    int result = 2;
    if (command == "windows")
        result = listWindows(display);
    else if (command == "image" && target != 0)
        result = imageOf(display, target);
    else if (command == "ppm" && target != 0 && argc > 3)
        result = writePpm(display, target, argv[3]);
    else if (command == "screen") {
        std::printf("%d %d\n", DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display)));
        result = 0;
    } else if (command == "close" && target != 0)
        result = sendClose(display, target);
    else if (command == "destroy" && target != 0)
        result = XDestroyWindow(display, target) != 0 ? 0 : 1;
    XSync(display, False);
    XCloseDisplay(display);
    return failures != 0 && result == 0 ? 1 : result;
}
