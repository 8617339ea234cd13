// The viewer's entry point: the start-up question, the application object, the last catch.
#include <exception>

#include "app/TestHooks.h"
#include "app/ZarvikReaderFirst.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    const bool fullscreen = platform::messageBox(nullptr, "Would you like to run in f-f-ffullscreen mode?", "<3",
                                                 platform::BoxStyle::YesNoQuestion);
    // The shell has already unquoted the argument; no argument is the empty path.
    const char* path = argc > 1 ? argv[1] : "";
    ZarvikReaderFirst* application = nullptr;
    try {
        application = new ZarvikReaderFirst(fullscreen, path);
        application->run();
        delete application;
    } catch (const std::exception& error) {
        // The window is gone before the box shows.
        delete application;
        platform::messageBox(nullptr, error.what(), "Fatal Error", platform::BoxStyle::Error);
    }
    hooks::note("exit");
    return 0;
}
