// The viewer's entry point: the start-up question, the application object, the last catch.
#include <exception>

#include "app/TestHooks.h"
#include "app/ZarvikReaderFirst.h"
#include "platform/EntryPoint.h"
#include "platform/MessageBox.h"

// Called by the platform's entry point with the document path it took from the command line.
int zarvikMain(const char* path) {
    const bool fullscreen = platform::messageBox(nullptr, "Would you like to run in f-f-ffullscreen mode?", "<3",
                                                 platform::BoxStyle::YesNoQuestion);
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
