// The viewer's entry point: the start-up question, the application object, the last catch.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/PackedProgram.h"
#include "app/TestHooks.h"
#include "app/ZarvikReaderFirst.h"
#include "document/Document.h"
#include "platform/EntryPoint.h"
#include "platform/MessageBox.h"

namespace {

// --pack OUT [--document FILE] [--song FILE] [--utf8]; false when this is no such command line.
bool packRequest(const std::vector<std::string>& arguments, packed::Request& request) {
    if (arguments.size() < 3 || arguments[1] != "--pack") return false;
    request.out = arguments[2];
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        if (arguments[i] == "--utf8") request.utf8 = true;
        else if (arguments[i] == "--document" && i + 1 < arguments.size()) request.document = arguments[++i];
        else if (arguments[i] == "--song" && i + 1 < arguments.size()) request.song = arguments[++i];
    }
    return true;
}

}  // namespace

int zarvikMain(const std::vector<std::string>& arguments) {
    packed::Request request;
    if (packRequest(arguments, request)) {
        const packed::Report report = packed::pack(request);
        if (!report.ok) {
            std::fprintf(stderr, "zarvik-reader: %s\n", report.error.c_str());
            return 1;
        }
        std::printf("%s\n", report.notice.c_str());
        return 0;
    }
    std::string path = arguments.size() > 1 ? arguments[1] : "";
    if (path == "--utf8") {
        documentSettings.utf8 = true;
        path = arguments.size() > 2 ? arguments[2] : "";
    }
    packed::loadOwnPayload();

    const bool fullscreen = platform::messageBox(nullptr, "Would you like to run in f-f-ffullscreen mode?", "<3",
                                                 platform::BoxStyle::YesNoQuestion);
    ZarvikReaderFirst* application = nullptr;
    try {
        application = new ZarvikReaderFirst(fullscreen, path.c_str());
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
