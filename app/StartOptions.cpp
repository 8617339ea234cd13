// The viewer's options as one table; parsing, the usage line and the help text all read it.
#include "app/StartOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zarvik/Version.h"

namespace {

constexpr const char* programName = "zarvik-reader";

// 1 to 32, else -1 (refused after parsing).
int parseTabs(const char* value) {
    // `end` tells the bad spellings apart: it stays at `value` when there are no digits, and stops
    // short of the terminator for "8x". A number too large for a long comes back as its limit and
    // fails the range test. -1 is used because 0 already means that the option was not given.
    char* end = nullptr;
    const long tabs = std::strtol(value, &end, 10);
    return end != value && *end == '\0' && tabs >= 1 && tabs <= 32 ? static_cast<int>(tabs) : -1;
}

// `apply` has no way to report a failure: a row that parses a number stores -1 for a bad one, and
// parseStartOptions refuses it once all arguments are read. For a flag, `value` is null and must
// not be read.
struct Option {
    const char* name;       // "--name"
    const char* alias;      // a short spelling, or null
    const char* valueName;  // null: a flag; else it takes a value (--name VALUE or --name=VALUE)
    // Also the index into groupTaken in parseStartOptions, which has 8 entries, so a group number
    // must stay from 0 to 7.
    int group;              // options of one nonzero group exclude each other
    int usage;              // the usage line it is listed in: viewerLine, packLine or infoLine
    const char* help;
    void (*apply)(StartOptions& options, const char* value);
};

// The three ways to start: the show, writing a packed copy, and --help or --version.
constexpr int infoLine = 0, viewerLine = 1, packLine = 2;

// The order of the rows matters: the usage and help texts list them as they stand here, and
// usageLine() joins the members of a group in one pair of brackets only when they are neighbours.
constexpr Option options[] = {
    {"--fullscreen", nullptr, nullptr, 1, viewerLine, "start full screen (720 x 480) without the start-up question",
     [](StartOptions& o, const char*) { o.screen = StartOptions::Screen::Fullscreen; }},
    {"--fullscreen=desktop", nullptr, nullptr, 1, viewerLine,
     "start covering the desktop (no mode switch) at a whole scale",
     [](StartOptions& o, const char*) { o.screen = StartOptions::Screen::Desktop; }},
    {"--window", nullptr, nullptr, 1, viewerLine, "start in a 720 x 480 window without the start-up question",
     [](StartOptions& o, const char*) { o.screen = StartOptions::Screen::Window; }},
    {"--mute", nullptr, nullptr, 0, viewerLine, "start with the music silent; M switches it on",
     [](StartOptions& o, const char*) { o.mute = true; }},
    {"--utf8", nullptr, nullptr, 2, viewerLine, "read the document as UTF-8 even where it is not valid throughout",
     [](StartOptions& o, const char*) { o.utf8 = true; }},
    {"--cp437", nullptr, nullptr, 2, viewerLine, "read the document's bytes as they are: no UTF-8 or UTF-16 detection",
     [](StartOptions& o, const char*) { o.cp437 = true; }},
    {"--tabs", nullptr, "N", 0, viewerLine, "a tab goes to the next multiple of N columns (1 to 32), not one cell",
     [](StartOptions& o, const char* value) { o.tabs = parseTabs(value); }},
    {"--scale", nullptr, "N", 0, viewerLine, "a resizable window N times 720 x 480 (N from 1 to 8), sharp pixels",
     [](StartOptions& o, const char* value) {
         // Anything but a whole number from 1 to 8 is refused after the loop.
         const std::string text = value;
         // The length is tested first, so "10" is refused and not read as 1, and an empty value is
         // refused too.
         o.scale = text.size() == 1 && text[0] >= '1' && text[0] <= '8' ? text[0] - '0' : -1;
     }},
    {"--pack", nullptr, "OUT", 0, packLine,
     "write OUT: this program, or for OUT.html a web page, with the document and song below inside",
     [](StartOptions& o, const char* value) { o.packOut = value; }},
    {"--document", nullptr, "FILE.nfo", 0, packLine, "with --pack: the document shown without FILE or readme.nfo",
     [](StartOptions& o, const char* value) { o.packDocument = value; }},
    {"--song", nullptr, "FILE.xm", 0, packLine, "with --pack: the song played in place of the built-in one",
     [](StartOptions& o, const char* value) { o.packSong = value; }},
    {"--help", "-h", nullptr, 0, infoLine, "show this text and exit",
     [](StartOptions& o, const char*) { o.help = true; }},
    {"--version", nullptr, nullptr, 0, infoLine, "show the version and exit",
     [](StartOptions& o, const char*) { o.version = true; }},
};

// "--" has no row in the table, since the parser handles it before any lookup. helpText() adds
// this line after the viewer's options.
constexpr const char* endOfOptionsHelp = "end of the options: FILE may then start with a dash";

const char* const description =
    "Shows FILE, 80-column code-page-437 text art (.nfo), over an animated backdrop\n"
    "while the built-in song plays. Without FILE: readme.nfo in the working folder,\n"
    "else the built-in document. A file dropped onto the window replaces the document.\n"
    "A file that is valid UTF-8 throughout, or UTF-16 after its byte-order mark, is\n"
    "read as such: each character code page 437 has becomes its byte, any other '?'.\n";

struct KeyHelp {
    const char* keys;
    const char* does;
};
// The README's key table says the same (a test holds the two together).
constexpr KeyHelp keyHelp[] = {
    {"Up, Down, mouse wheel", "scroll by one line"},
    {"Page Up, Page Down", "scroll by ten lines"},
    {"F1", "flash the screen and start or stop the backdrop's cross-fade"},
    {"F2", "automatic scrolling on or off"},
    {"Space", "show the document now, with the flash the song's cue would give"},
    {"M", "music on or off (the song and the show go on)"},
    {"drag with the left button", "select text by cells, across lines"},
    {"Ctrl+A", "select the whole document"},
    {"Ctrl+C, Ctrl+Insert", "copy the selection to the clipboard as UTF-8"},
    {"Escape with a selection", "clear the selection (the program goes on)"},
    {"click on an address", "open it (http, https, mail) with the desktop's opener"},
    {"Ctrl+Plus, Ctrl+Minus", "a window one scale larger or smaller (1 to 8 times)"},
    {"Ctrl+0", "the window back to 720 x 480"},
    {"F11", "desktop full screen at a whole scale, or back to the window"},
    {"Escape, closing the window", "quit"},
};

// A flag spelt with a value of its own ("--fullscreen=desktop") for `spelling`, or null.
const Option* findVariant(const std::string& spelling) {
    // The name has to go on with '=' right after the spelling: "--fullscreen" finds
    // "--fullscreen=desktop", while "--full" finds nothing. Equal prefixes mean the name is at
    // least that long, so the character looked at is within it or its terminator.
    for (const Option& option : options)
        if (std::strncmp(option.name, spelling.c_str(), spelling.size()) == 0 && option.name[spelling.size()] == '=')
            return &option;
    return nullptr;
}

const Option* findOption(const std::string& spelling) {
    // Only whole spellings match, so an abbreviation such as "--ver" is unknown. The pointer
    // returned points into `options`; parseStartOptions relies on that to work out the row's
    // index.
    for (const Option& option : options)
        if (spelling == option.name || (option.alias != nullptr && spelling == option.alias)) return &option;
    return nullptr;
}

std::string optionLabel(const Option& option) {
    // Gives "-h, --help" for a row with an alias and "--tabs N" for one with a value.
    std::string label = option.alias != nullptr ? std::string(option.alias) + ", " + option.name : option.name;
    if (option.valueName != nullptr) label += std::string(" ") + option.valueName;
    return label;
}

void appendColumns(std::string& out, const std::string& left, const char* right, std::size_t width) {
    // A left part as wide as the column or wider still gets one space, so it never runs into the
    // text on its right.
    out += "  " + left + std::string(width > left.size() ? width - left.size() : 1, ' ') + right + "\n";
}

}  // namespace

bool parseStartOptions(int argc, const char* const* argv, StartOptions& result, std::string& error) {
    // Values from an earlier call must not survive. When parsing fails, `result` keeps whatever
    // was applied up to then.
    result = StartOptions{};
    bool pathTaken = false;
    // The index is stored plus one because 0 means that the group is still free.
    int groupTaken[8] = {};  // which option (index + 1) took each group
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A lone "-" and an empty argument count as bare arguments, and so does everything after
        // "--".
        const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!looksLikeOption) {
            // The first bare argument is the document; later ones are ignored, as ever.
            if (!pathTaken) result.path = argument;
            // A flag of its own, because an empty argument also takes the document's place and
            // leaves `path` empty.
            pathTaken = true;
            continue;
        }
        // Only the first "--" gets here. A second one no longer looks like an option and is taken
        // as a bare argument.
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Only the long spellings can carry a value after '='. "-h=x" is not split and ends as an
        // unknown option.
        const bool hasInlineValue = argument.rfind("--", 0) == 0 && equals != std::string::npos;
        // The whole argument is looked up before it is split, so a row with '=' in its name wins.
        // "--fullscreen=desktop" is found here as a variant; "--scale=2" is not, and is split into
        // the spelling "--scale" and the value "2".
        const Option* whole = findOption(argument);
        const bool variant = whole != nullptr && hasInlineValue;
        const std::string spelling = hasInlineValue && !variant ? argument.substr(0, equals) : argument;
        const Option* option = variant ? whole : findOption(spelling);
        if (option == nullptr) {
            error = "unknown option '" + argument + "'";
            return false;
        }
        const char* value = nullptr;
        std::string inlineValue;
        if (option->valueName == nullptr) {
            // "--mute=1" ends here with "takes no value". "--fullscreen=big" gets "takes no value
            // other than 'desktop'", as findVariant knows a row that goes on from that spelling.
            if (hasInlineValue && !variant) {
                const Option* other = findVariant(spelling);
                error = "option '" + spelling + "' takes no value";
                // Skips the spelling and the '=' to leave the variant's own word.
                if (other != nullptr) error += std::string(" other than '") + (other->name + spelling.size() + 1) + "'";
                return false;
            }
        } else if (hasInlineValue) {
            // Split at the first '=' only, so "--pack=a=b" gives "a=b". The string is declared
            // outside this branch because `value` points into it until apply has run.
            inlineValue = argument.substr(equals + 1);
            value = inlineValue.c_str();
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, even with a leading dash, and the
            // loop does not see it again.
            value = argv[++i];
        } else {
            error = "option '" + spelling + "' needs " + option->valueName;
            return false;
        }
        const int index = static_cast<int>(option - options);
        if (option->group != 0) {
            const int taken = groupTaken[option->group];
            // The same option may be repeated. With "--window --fullscreen" the group holds 3 from
            // the third row, the new index plus one is 1, and the two are refused by name.
            if (taken != 0 && taken != index + 1) {
                error = std::string("options '") + options[taken - 1].name + "' and '" + option->name +
                        "' exclude each other";
                return false;
            }
            groupTaken[option->group] = index + 1;
        }
        // When an option with a value is repeated the last one stands, so "--tabs 4 --tabs 8"
        // leaves 8.
        option->apply(result, value);
    }
    // This and the tests below wait for the end of the loop because options may come in any order:
    // "--song" may well stand before its "--pack".
    if (result.tabs < 0) {
        error = "option '--tabs' takes a number of columns from 1 to 32";
        return false;
    }
    if (result.scale < 0) {
        error = "option '--scale' takes a whole number from 1 to 8";
        return false;
    }
    // Given both parts without "--pack", the message names "--document" alone.
    if (result.packOut.empty() && (!result.packDocument.empty() || !result.packSong.empty())) {
        error =
            std::string("option '") + (result.packDocument.empty() ? "--song" : "--document") + "' goes with '--pack'";
        return false;
    }
    // Tabs cannot be negative any more at this point, so any value but 0 means that the option was
    // given.
    if (!result.packOut.empty() && (result.cp437 || result.tabs != 0)) {
        // A copy stores --utf8 alone; these are the viewer's, given when the copy runs.
        error = std::string("option '") + (result.cp437 ? "--cp437" : "--tabs") +
                "' is not stored by '--pack': give it when the copy runs";
        return false;
    }
    // Tests the flag and not the path, so an empty FILE argument is refused as well.
    if (!result.packOut.empty() && pathTaken) {
        error = "option '--pack' takes no FILE: the copy's document is given with '--document'";
        return false;
    }
    return true;
}

std::string usageLine() {
    std::string line = std::string("usage: ") + programName;
    // No row has group -1, so the first one always opens brackets of its own.
    int previousGroup = -1;
    for (const Option& option : options) {
        if (option.usage != viewerLine) continue;
        const std::string label = option.valueName != nullptr ? std::string(option.name) + " " + option.valueName
                                                              : option.name;
        if (option.group != 0 && option.group == previousGroup) {
            // The line ends with the bracket of the row before, and the label goes in ahead of it:
            // " [--utf8]" becomes " [--utf8 | --cp437]".
            line.insert(line.size() - 1, " | " + label);  // inside the group's brackets
        } else {
            line += " [" + label + "]";
        }
        previousGroup = option.group;
    }
    return line + " [--] [FILE]";
}

std::string helpText() {
    // The seven spaces are as wide as "usage: ", which puts the program's name in the same column
    // on all three lines.
    std::string text = usageLine() + "\n       " + programName;
    // --pack leads its line and is needed; the rest of the line is optional.
    for (const Option& option : options) {
        if (option.usage != packLine) continue;
        // Every row of this line needs a valueName, as it is appended here without a test for
        // null.
        const std::string label = std::string(option.name) + " " + option.valueName;
        text += std::strcmp(option.name, "--pack") == 0 ? " " + label : " [" + label + "]";
    }
    text += " [--utf8]\n       " + std::string(programName);  // --pack stores --utf8 alone
    const char* lead = " ";
    for (const Option& option : options) {
        if (option.usage != infoLine) continue;
        text += lead + std::string(option.name);
        // The first option follows a plain space and later ones a bar, giving "--help |
        // --version".
        lead = " | ";
    }
    text += std::string("\n\n") + description + "\noptions:\n";
    // Starts from "--" because that line is printed in the same columns but is not in the table.
    std::size_t width = std::strlen("--");
    for (const Option& option : options) width = std::max(width, optionLabel(option).size());
    // The longest label is "--fullscreen=desktop" with 20 characters, so the column is 24 wide and
    // at least four spaces stand before each help text.
    width += 4;
    // The table is gone through once for each kind of line, so the options come out grouped by
    // kind wherever their rows stand.
    for (const int line : {viewerLine, packLine, infoLine}) {
        for (const Option& option : options) {
            if (option.usage == line) appendColumns(text, optionLabel(option), option.help, width);
        }
        if (line == viewerLine) appendColumns(text, "--", endOfOptionsHelp, width);
    }
    text += "\nkeys:\n";
    std::size_t keyWidth = 0;
    // The keys are measured apart from the options. "Escape, closing the window" is the longest
    // with 26 characters, which makes this column 29 wide.
    for (const KeyHelp& key : keyHelp) keyWidth = std::max(keyWidth, std::strlen(key.keys));
    for (const KeyHelp& key : keyHelp) appendColumns(text, key.keys, key.does, keyWidth + 3);
    return text;
}

std::string versionLine() { return std::string(programName) + " " + zarvik::version; }
