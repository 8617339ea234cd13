// The viewer's entry point: the options, the start-up question, the application object, the
// last catch.
#include <exception>
#include <string>
#include <vector>

#include "app/PackedProgram.h"
#include "app/StartOptions.h"
#include "app/TestHooks.h"
#include "app/ZarvikReaderFirst.h"
#include "document/Document.h"
#include "music/Xm.h"
#include "platform/EntryPoint.h"
#include "platform/MessageBox.h"
#include "platform/StartupText.h"
#include "platform/Window.h"
#include "scene/SceneStart.h"

namespace {

// The status of a command line the program cannot follow, as command-line tools use it.
constexpr int usageStatus = 2;
// A fatal error (after its box) and a start without any display: the program did not do its job.
constexpr int failureStatus = 1;
constexpr const char* textCaption = "zarvik-reader";

bool askFullscreen(StartOptions::Screen screen) {
    if (screen != StartOptions::Screen::Ask) return screen == StartOptions::Screen::Fullscreen;
    return platform::messageBox(nullptr, "Would you like to run in f-f-ffullscreen mode?", "<3",
                                platform::BoxStyle::YesNoQuestion);
}

}  // namespace

int zarvikMain(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    StartOptions options;
    std::string error;
    if (!parseStartOptions(static_cast<int>(argv.size()), argv.data(), options, error)) {
        const std::string text = "zarvik-reader: " + error + "\n" + usageLine() + "\n";
        platform::reportStartupText(text.c_str(), platform::StartupText::Error, textCaption);
        return usageStatus;
    }
    if (options.help || options.version) {
        const std::string text = options.help ? helpText() : versionLine() + "\n";
        platform::reportStartupText(text.c_str(), platform::StartupText::Output, textCaption);
        return 0;
    }

    if (!options.packOut.empty()) {
        const packed::Report report =
            packed::pack({options.packOut, options.packDocument, options.packSong, options.utf8});
        const std::string text = report.ok ? report.notice + "\n" : "zarvik-reader: " + report.error + "\n";
        platform::reportStartupText(
            text.c_str(), report.ok ? platform::StartupText::Output : platform::StartupText::Error, textCaption);
        return report.ok ? 0 : 1;
    }
    // Without a display no box could say why nothing shows, and the show would run unseen.
    if (!platform::displayAvailable()) {
        platform::reportStartupText("zarvik-reader: no display could be opened\n", platform::StartupText::Error,
                                    textCaption);
        return failureStatus;
    }
    SceneStart start;
    start.document.rules.encoding = options.utf8    ? DocumentEncoding::Utf8
                                    : options.cp437 ? DocumentEncoding::Cp437
                                                    : DocumentEncoding::Detect;
    start.document.rules.tabWidth = options.tabs;
    // A copy made with --pack shows and plays what it carries; anything else finds nothing.
    packed::loadOwnPayload(start);

    const bool fullscreen = askFullscreen(options.screen);
    // Kept by the player for every song it plays; M turns it back.
    if (options.mute) xmSetMute(1);
    ZarvikReaderFirst* application = nullptr;
    int status = 0;
    try {
        application = new ZarvikReaderFirst(fullscreen, options.path.c_str(), start);
        application->startScale = options.scale;
        application->startDesktop = options.screen == StartOptions::Screen::Desktop;
        application->run();
        // The render thread has shown its own box by now.
        if (application->failed) status = failureStatus;
        delete application;
    } catch (const std::exception& error) {
        // The window is gone before the box shows.
        delete application;
        platform::messageBox(nullptr, error.what(), "Fatal Error", platform::BoxStyle::Error);
        status = failureStatus;
    }
    hooks::note("exit");
    return status;
}
