// Modal message boxes. A box that fails to show or is closed without an answer counts as No.
#pragma once

namespace platform {

class Window;

enum class BoxStyle {
    YesNoQuestion,  // Yes and No buttons, question icon
    Warning,        // OK button, warning icon
    Error,          // OK button, error icon
    Information,    // OK button, information icon
};

// Shows a modal box owned by `owner` (may be null) and returns true only for the Yes answer.
// `text` and `caption` are UTF-8.
bool messageBox(Window* owner, const char* text, const char* caption, BoxStyle style);

}  // namespace platform
