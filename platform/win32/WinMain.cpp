// The viewer's entry point on Windows: the command-line string becomes the document path.
#include "platform/EntryPoint.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Win32.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // The show state is not used: the window is always shown plainly.
    return zarvikMain({"zarvik-reader", platform::pathFromCommandLine(commandLine)});
}
