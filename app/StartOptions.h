// The viewer's command line:
// zarvik-reader [--fullscreen | --fullscreen=desktop | --window] [--mute] [--utf8 | --cp437] [--tabs N]
// [--scale N] [--] [FILE],
// or zarvik-reader --pack OUT [--document FILE.nfo] [--song FILE.xm] [--utf8].
// Options may stand anywhere before "--"; the first other argument is the document, later ones
// are ignored (as they always were). The options are one table in StartOptions.cpp: a new option
// is a new row there, and the usage and help texts follow from the table. A row named
// "--name=value" is a flag of its own, spelt whole.
#pragma once

#include <string>

struct StartOptions {
    // Desktop: the window covers the desktop without a display-mode switch (as F11 makes it).
    enum class Screen { Ask, Fullscreen, Window, Desktop };
    Screen screen = Screen::Ask;  // Ask: the start-up question decides
    bool mute = false;            // the music starts silent
    bool help = false;
    bool version = false;
    bool utf8 = false;   // documents are read as UTF-8
    bool cp437 = false;  // documents are read as the bytes they are, without detecting UTF-8 or UTF-16
    int tabs = 0;        // 0: a tab is one blank cell; else tab stops every `tabs` columns (1 to 32)
    int scale = 0;       // --scale N, 1 to 8: a window N times 720 x 480; 0 when not given
    std::string path;    // UTF-8; empty when no document was named
    // --pack OUT [--document FILE.nfo] [--song FILE.xm]: write a packed copy instead of the show.
    std::string packOut, packDocument, packSong;
};

// Fills `options` from argv[1..argc-1] (UTF-8). False on an unknown or misused option, with a
// one-line reason in `error` (without the program's name).
bool parseStartOptions(int argc, const char* const* argv, StartOptions& options, std::string& error);

// "usage: zarvik-reader ..." on one line, without a line feed.
std::string usageLine();
// What --help prints: the usage line, the options, the keys.
std::string helpText();
// What --version prints, without a line feed.
std::string versionLine();
