// The page's boxes: the browser's own alert and confirm, which block the page as a modal box does.
#include "platform/MessageBox.h"

#include <emscripten.h>

namespace platform {

namespace {
// clang-format off
EM_JS(int, zarvikWebBox, (const char* text, const char* caption, int question), {
    var message = UTF8ToString(caption) + "\n\n" + UTF8ToString(text);
    if (typeof window == "undefined") return 0;
    if (question) return window.confirm(message) ? 1 : 0;
    window.alert(message);
    return 0;
});
// clang-format on
}  // namespace

bool messageBox(Window*, const char* text, const char* caption, BoxStyle style) {
    return zarvikWebBox(text, caption, style == BoxStyle::YesNoQuestion ? 1 : 0) != 0;
}

}  // namespace platform
