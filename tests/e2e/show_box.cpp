// Shows one message box the way the viewer does, so a test can compare the viewer's box with it.
//   show_box question|warning|error TEXT CAPTION     prints "yes" or "no"
#include <cstdio>
#include <cstring>

#include "platform/MessageBox.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: show_box question|warning|error TEXT CAPTION\n");
        return 2;
    }
    const platform::BoxStyle style = std::strcmp(argv[1], "question") == 0  ? platform::BoxStyle::YesNoQuestion
                                     : std::strcmp(argv[1], "warning") == 0 ? platform::BoxStyle::Warning
                                                                            : platform::BoxStyle::Error;
    std::printf("%s\n", platform::messageBox(nullptr, argv[2], argv[3], style) ? "yes" : "no");
    return 0;
}
