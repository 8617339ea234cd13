// Looks at another program's windows from inside the same Wine session, as an accessibility tool
// would: a message box's text, buttons and icon; a top-level window's class, styles and sizes.
//   win32probe box CAPTION            text, buttons and the icon's place of the box with that caption;
//                                     for a dialog, also the lines of its rich-text fields
//   win32probe icons RRGGBB W H       the system's box icons drawn over that colour, as hex RGB
//   win32probe click CAPTION LABEL    presses the box's button with that label
//   win32probe window TITLE           class, styles, outer rectangle and client size
//   win32probe run HEX                starts the command line HEX (its UTF-8 bytes in hex) exactly
//                                     as written, waits, and exits with the program's status
//   win32probe start HEX              starts it and exits at once
// Exits 1 when the window is not there (yet).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/Win32.h"

namespace {

constexpr char dialogClass[] = "#32770";

std::string textOf(HWND hwnd) {
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::string classOf(HWND hwnd) {
    char name[128] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// The system's message-box icons, by the names this probe prints.
struct KnownIcon {
    LPCSTR id;
    const char* name;
};
// clang-format off
const KnownIcon knownIcons[] = {{IDI_QUESTION, "question"}, {IDI_WARNING, "warning"}, {IDI_ERROR, "error"},
                                    {IDI_INFORMATION, "information"}};
// clang-format on

// Each known icon drawn over a background colour at the given size, as rows of hex RGB from the
// top: what a screenshot of a box showing that icon holds. (Another process's icon handle cannot
// be read back, so boxes are compared by their pictures.)
void printIconPictures(unsigned background, int width, int height) {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top-down, like the screenshot
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP canvas = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(dc, canvas);
    auto* pixels = static_cast<unsigned*>(bits);
    for (const KnownIcon& k : knownIcons) {
        for (int i = 0; i < width * height; ++i) pixels[i] = background;
        DrawIconEx(dc, 0, 0, LoadIconA(nullptr, k.id), width, height, 0, nullptr, DI_NORMAL);
        GdiFlush();
        std::printf("%s: ", k.name);
        for (int i = 0; i < width * height; ++i) std::printf("%06x", pixels[i] & 0xFFFFFF);
        std::printf("\n");
    }
    SelectObject(dc, previous);
    DeleteObject(canvas);
    DeleteDC(dc);
}

BOOL CALLBACK describeChild(HWND child, LPARAM) {
    const std::string kind = classOf(child);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (kind == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
        RECT area{};
        GetWindowRect(child, &area);
        std::printf("icon: %ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
    } else if (kind == "Static") {
        std::printf("text: %s\n", textOf(child).c_str());
    } else if (kind == "Button") {
        std::printf("button: %s\n", textOf(child).c_str());
    } else if (kind.rfind("RichEdit", 0) == 0) {
        // A licence page's text, one field per line (the control ends lines with CR). Asked for
        // by message: GetWindowText gives another process's controls only their captions.
        const auto length = static_cast<int>(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0));
        std::wstring wide(static_cast<std::size_t>(length) + 1, L'\0');
        wide.resize(static_cast<std::size_t>(
            SendMessageW(child, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(wide.data()))));
        std::string text(static_cast<std::size_t>(WideCharToMultiByte(
                             CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr)),
                         '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            static_cast<int>(text.size()), nullptr, nullptr);
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
            std::printf("richtext: %s\n", text.substr(start, end - start).c_str());
            start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    return TRUE;
}

struct Search {
    const char* label;
    HWND found;
};

BOOL CALLBACK findButton(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (classOf(child) == "Button" && textOf(child) == search->label) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

// The command line as CreateProcessW takes it, from the hex of its UTF-8 bytes: no shell or
// launcher quotes or splits it on the way.
std::wstring commandLineFromHex(const char* hex) {
    std::string utf8;
    for (std::size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        const char pair[3] = {hex[i], hex[i + 1], '\0'};
        utf8 += static_cast<char>(std::strtoul(pair, nullptr, 16));
    }
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(count), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), count);
    return wide;
}

int launch(const char* hex, bool wait) {
    std::wstring line = commandLineFromHex(hex);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Waited for, the program gets the probe's own standard streams, so the caller reads its
    // output; started only, it gets none, so that it holds no pipe of the caller's open.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, wait, 0, nullptr, nullptr, &startup, &process))
        return 3;
    DWORD status = 0;
    if (wait) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &status);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "box") == 0) {
        // Shown only once set up: before that the system's box still holds every kind of button.
        const HWND box = FindWindowA(dialogClass, argv[2]);
        if (box == nullptr || !IsWindowVisible(box)) return 1;
        EnumChildWindows(box, describeChild, 0);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "click") == 0) {
        const HWND box = FindWindowA(dialogClass, argv[2]);
        if (box == nullptr) return 1;
        Search search{argv[3], nullptr};
        EnumChildWindows(box, findButton, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) return 1;
        PostMessageA(search.found, BM_CLICK, 0, 0);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "icons") == 0) {
        printIconPictures(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 16)), std::atoi(argv[3]),
                          std::atoi(argv[4]));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) {
        const HWND window = FindWindowA(nullptr, argv[2]);
        if (window == nullptr || classOf(window) == dialogClass) return 1;
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        std::printf("class: %s\nstyle: 0x%08lX\nexstyle: 0x%08lX\nvisible: %d\n", classOf(window).c_str(),
                    static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)),
                    static_cast<unsigned long>(GetWindowLongA(window, GWL_EXSTYLE)), IsWindowVisible(window) ? 1 : 0);
        std::printf("outer: %ld %ld %ld %ld\nclient: %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                    outer.bottom - outer.top, client.right, client.bottom);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        std::printf("origin: %ld %ld\n", origin.x, origin.y);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "cursor") == 0) {
        // The pointer the system shows now. Another program's cursor handle cannot be looked
        // into from here, only told apart from the others it shows.
        CURSORINFO info{};
        info.cbSize = sizeof info;
        if (!GetCursorInfo(&info)) return 1;
        std::printf("cursor: %p\n", static_cast<void*>(info.hCursor));
        return 0;
    }
    if (argc == 3 && (std::strcmp(argv[1], "run") == 0 || std::strcmp(argv[1], "start") == 0))
        return launch(argv[2], std::strcmp(argv[1], "run") == 0);
    std::fprintf(stderr,
                 "usage: win32probe box CAPTION | click CAPTION LABEL | icons RRGGBB W H | window TITLE"
                 " | cursor | run HEX | start HEX\n");
    return 2;
}
