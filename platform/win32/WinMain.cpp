// The viewer's entry point on Windows: the wide command line, split as the C runtime would.
#include "platform/Arguments.h"
#include "platform/EntryPoint.h"
#include "platform/win32/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Neither the ANSI command line nor the show state is used: the window is always shown plainly.
    return zarvikMain(platform::programArguments(0, nullptr));
}
