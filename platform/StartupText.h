// What the viewer says before it opens a window: its help, its version, a misused option.
#pragma once

namespace platform {

enum class StartupText { Output, Error };

// Output goes to standard output, Error to standard error. On Windows, where the viewer is a GUI
// program that usually runs without those streams, a box shows the text where the stream is
// missing, and an Error always shows one.
void reportStartupText(const char* text, StartupText kind, const char* caption);

}  // namespace platform
