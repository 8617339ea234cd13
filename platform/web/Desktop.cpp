// The desktop as a page has it: the browser's clipboard, the canvas's cursor and a new tab for an
// address. Asked between frames, right after the key or click that wants them.
#include "platform/Desktop.h"

#include "platform/common/AddressCheck.h"

#include <emscripten.h>

namespace platform {

const char* const lineEnd = "\n";

namespace {
// clang-format off
EM_JS(int, zarvikWebCopy, (const char* text), {
    if (!navigator.clipboard) return 0;
    navigator.clipboard.writeText(UTF8ToString(text)).catch(function() {});
    return 1;
});
EM_JS(void, zarvikWebCursor, (int hand), {
    var canvas = document.getElementById("screen");
    if (canvas) canvas.style.cursor = hand ? "pointer" : "";
});
EM_JS(int, zarvikWebOpen, (const char* address), {
    // With noopener the browser hands back no window, whether it opened one or not.
    window.open(UTF8ToString(address), "_blank", "noopener");
    return 1;
});
// clang-format on

}  // namespace

bool setClipboardText(Window*, const char* utf8) { return utf8 != nullptr && zarvikWebCopy(utf8) != 0; }

void setHandPointer(Window*, bool hand) { zarvikWebCursor(hand ? 1 : 0); }

bool openAddress(const char* address) {
    if (!addressAllowed(address)) return false;
    return zarvikWebOpen(address) != 0;
}

}  // namespace platform
