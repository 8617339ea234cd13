// The viewer's command line: which options set what, where the document comes from, and the
// misuses that end the program with the usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace {

using Screen = StartOptions::Screen;

// The parser answers through a return value and two out parameters; bundling all three lets a test
// check one field in a single expression, as in parse({"--help"}).options.help.
struct Parsed {
    bool ok;
    StartOptions options;
    std::string error;
};

// The arguments come by value, so putting the program name in front leaves the caller's table
// entry as it was, ready for its failure message.
Parsed parse(std::vector<const char*> args) {
    // As in a real argv, element 0 is the program's name, so the first argument under test stands
    // at index 1.
    args.insert(args.begin(), "zarvik-reader");
    Parsed result;
    // args.data() is taken after the insertion, which may have moved the elements. No null pointer
    // follows the last argument, unlike in a real argv, so the parser must go by the count alone.
    result.ok = parseStartOptions(static_cast<int>(args.size()), args.data(), result.options, result.error);
    return result;
}

TEST(StartOptions, OptionsAndTheDocument) {
    // One accepted command line and the values it must leave. An empty path means that no document
    // was named, and Screen::Ask that no screen option was given.
    struct Case {
        std::vector<const char*> args;
        Screen screen;
        bool mute;
        const char* path;
    };
    // clang-format off
    const Case cases[] = {
        {{}, Screen::Ask, false, ""},
        {{"art.nfo"}, Screen::Ask, false, "art.nfo"},
        {{"--fullscreen", "art.nfo"}, Screen::Fullscreen, false, "art.nfo"},
        {{"--window"}, Screen::Window, false, ""},
        {{"--window", "--window"}, Screen::Window, false, ""},
        {{"--fullscreen=desktop", "art.nfo"}, Screen::Desktop, false, "art.nfo"},
        {{"--fullscreen=desktop", "--fullscreen=desktop"}, Screen::Desktop, false, ""},
        // The value goes with '=' alone: apart, the word is the document.
        {{"--fullscreen", "desktop"}, Screen::Fullscreen, false, "desktop"},
        {{"--mute", "--window", "my art.nfo"}, Screen::Window, true, "my art.nfo"},
        // Options may follow the document; the first bare argument is the document.
        {{"art.nfo", "--mute"}, Screen::Ask, true, "art.nfo"},
        {{"first.nfo", "second.nfo"}, Screen::Ask, false, "first.nfo"},
        // "--" ends the options: a document may start with a dash, and so may a later argument.
        {{"--", "--mute"}, Screen::Ask, false, "--mute"},
        {{"--mute", "--", "-dash.nfo", "--window"}, Screen::Ask, true, "-dash.nfo"},
        // A lone dash is a name, as for most programs.
        {{"-"}, Screen::Ask, false, "-"},
        {{"Z:\\\xd0\x90\xd1\x80\xd1\x82\\\xe7\xb5\xb5.nfo"}, Screen::Ask, false, "Z:\\\xd0\x90\xd1\x80\xd1\x82\\\xe7\xb5\xb5.nfo"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The arguments joined with spaces, so that a failure inside the loop tells which row it
        // belongs to.
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        const Parsed p = parse(c.args);
        // The assertion leaves the whole test at the first refused row, since the options are
        // worth comparing only after a successful parse.
        ASSERT_TRUE(p.ok) << shown << p.error;
        EXPECT_EQ(p.options.screen, c.screen) << shown;
        EXPECT_EQ(p.options.mute, c.mute) << shown;
        EXPECT_EQ(p.options.path, c.path) << shown;
        EXPECT_FALSE(p.options.help || p.options.version) << shown;
    }
}

TEST(StartOptions, UTF8AndPacking) {
    EXPECT_TRUE(parse({"--utf8", "art.nfo"}).options.utf8);
    EXPECT_FALSE(parse({"art.nfo"}).options.utf8);
    // --song stands before --pack here and is accepted, so whether it "goes with '--pack'" can be
    // decided only once all arguments have been seen. The line also mixes both ways to give a
    // value: apart for --song, with '=' for --document.
    const Parsed p = parse({"--song", "s.xm", "--pack", "my reader", "--utf8", "--document=art.nfo"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.packOut, "my reader");
    EXPECT_EQ(p.options.packDocument, "art.nfo");
    EXPECT_EQ(p.options.packSong, "s.xm");
    EXPECT_TRUE(p.options.utf8);
    // Each bare word was taken as the value of the option before it; none may be left over as the
    // document.
    EXPECT_EQ(p.options.path, "");
}

TEST(StartOptions, EncodingAndTabs) {
    EXPECT_TRUE(parse({"--cp437", "art.nfo"}).options.cp437);
    EXPECT_FALSE(parse({"art.nfo"}).options.cp437);
    EXPECT_FALSE(parse({"--utf8", "--utf8"}).options.cp437);
    // 0 stands for "not given". It lies outside the accepted 1 to 32, so it can't be confused with
    // a given width.
    EXPECT_EQ(parse({"art.nfo"}).options.tabs, 0);
    EXPECT_EQ(parse({"--tabs", "8", "art.nfo"}).options.tabs, 8);
    EXPECT_EQ(parse({"--tabs=1"}).options.tabs, 1);
    EXPECT_EQ(parse({"art.nfo", "--tabs", "32"}).options.tabs, 32);
    // The "4" belongs to --tabs. If it were not consumed there, it would be the first bare
    // argument and take the document's place.
    EXPECT_EQ(parse({"--tabs", "4", "art.nfo"}).options.path, "art.nfo");
}

TEST(StartOptions, HelpAndVersion) {
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_TRUE(parse({"art.nfo", "--help"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    // After "--" even --help is a plain argument and becomes the document's name.
    EXPECT_FALSE(parse({"--", "--help"}).options.help);
}

// Messages are compared whole, so a change of wording in the parser must be made here too. Where
// two options exclude each other, they are named in the order given: --fullscreen --window and
// --window ... --fullscreen yield different texts.
TEST(StartOptions, MisusesNameTheOption) {
    const struct {
        std::vector<const char*> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"art.nfo", "-x"}, "unknown option '-x'"},
        {{"--Mute"}, "unknown option '--Mute'"},
        {{"--mute=yes"}, "option '--mute' takes no value"},
        {{"--fullscreen=big"}, "option '--fullscreen' takes no value other than 'desktop'"},
        {{"--fullscreen="}, "option '--fullscreen' takes no value other than 'desktop'"},
        {{"--fullscreen=Desktop"}, "option '--fullscreen' takes no value other than 'desktop'"},
        {{"--fullscreen=desktop=1"}, "option '--fullscreen' takes no value other than 'desktop'"},
        {{"--window", "--fullscreen=desktop"}, "options '--window' and '--fullscreen=desktop' exclude each other"},
        {{"--fullscreen=desktop", "--fullscreen"},
         "options '--fullscreen=desktop' and '--fullscreen' exclude each other"},
        {{"--fullscreen", "--window"}, "options '--fullscreen' and '--window' exclude each other"},
        {{"--window", "art.nfo", "--fullscreen"}, "options '--window' and '--fullscreen' exclude each other"},
        {{"--pack"}, "option '--pack' needs OUT"},
        {{"--document", "art.nfo"}, "option '--document' goes with '--pack'"},
        {{"--song", "song.xm", "art.nfo"}, "option '--song' goes with '--pack'"},
        {{"--pack", "out", "art.nfo"}, "option '--pack' takes no FILE: the copy's document is given with '--document'"},
        {{"--utf8=1"}, "option '--utf8' takes no value"},
        {{"--utf8", "--cp437"}, "options '--utf8' and '--cp437' exclude each other"},
        {{"--tabs"}, "option '--tabs' needs N"},
        {{"--tabs", "0", "art.nfo"}, "option '--tabs' takes a number of columns from 1 to 32"},
        {{"--tabs=33"}, "option '--tabs' takes a number of columns from 1 to 32"},
        {{"--tabs", "4x"}, "option '--tabs' takes a number of columns from 1 to 32"},
        {{"--pack", "out", "--cp437"}, "option '--cp437' is not stored by '--pack': give it when the copy runs"},
        {{"--tabs", "8", "--pack", "out"}, "option '--tabs' is not stored by '--pack': give it when the copy runs"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.says;
        EXPECT_EQ(p.error, c.says);
        // The message holds no line feed, not even at its end; whoever prints it has to end the
        // line.
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
    }
}

TEST(StartOptions, UsageFollowsTheTable) {
    // The whole line is pinned, so adding, renaming or reordering an option changes this
    // expectation as well.
    EXPECT_EQ(usageLine(),
              "usage: zarvik-reader [--fullscreen | --fullscreen=desktop | --window] [--mute] [--utf8 | --cp437] "
              "[--tabs N] [--scale N] [--] [FILE]");
    // The second form is indented by seven spaces, the length of "usage: ", so the program names
    // stand under each other. The line feeds on both sides make sure it fills a line by itself.
    EXPECT_NE(helpText().find("\n       zarvik-reader --pack OUT [--document FILE.nfo] [--song FILE.xm] [--utf8]\n"),
              std::string::npos);
    const std::string help = helpText();
    // rfind with start position 0 can match only at position 0, so the result 0 means "begins
    // with".
    EXPECT_EQ(help.rfind(usageLine() + "\n", 0), 0u);
    // The keys are searched with the line feed and indentation before them: a bare "M" could be
    // found in the middle of some other text.
    for (const char* named : {"--fullscreen", "--fullscreen=desktop", "--window", "--mute", "--cp437", "--tabs N",
                              "-h, --help", "--version", "\n  M ", "\n  Space ", "\n  F11 "})
        EXPECT_NE(help.find(named), std::string::npos) << named;
    EXPECT_EQ(help.back(), '\n');
    // Only the name and the space after it are fixed, so a new version number doesn't touch this
    // test.
    EXPECT_EQ(versionLine().rfind("zarvik-reader ", 0), 0u);
}

}  // namespace

namespace {

// As with the tabs, 0 means that no scale was given, and an explicit 0 is refused.
TEST(StartOptions, ScaleIsAWholeNumberFromOneToEight) {
    // clang-format off
    const std::pair<std::vector<const char*>, int> accepted[] = {
        {{}, 0}, {{"--scale", "1"}, 1}, {{"--scale=8"}, 8}, {{"--scale", "2", "art.nfo"}, 2},
        {{"art.nfo", "--scale=3", "--window"}, 3},
    };
    // clang-format on
    for (const auto& [args, scale] : accepted) {
        const Parsed p = parse(args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.scale, scale);
    }
    // clang-format off
    const std::vector<const char*> refused[] = {
        {"--scale", "0"}, {"--scale", "9"}, {"--scale=12"}, {"--scale", "-1"}, {"--scale", "2x"}, {"--scale="},
        {"--scale", "two"},
    };
    // clang-format on
    for (const auto& args : refused) {
        // The refused rows show how a value is taken: "-1" counts as the value of --scale, not as
        // an unknown option, and "--scale=" has a value that is merely empty, so both get the
        // range message. "2x" shows that digits followed by something else don't count as a
        // number.
        const Parsed p = parse(args);
        EXPECT_FALSE(p.ok) << args.back();
        EXPECT_EQ(p.error, "option '--scale' takes a whole number from 1 to 8") << args.back();
    }
    // With nothing after it and no '=', the value is missing altogether, which has a message of
    // its own.
    EXPECT_EQ(parse({"--scale"}).error, "option '--scale' needs N");
}

}  // namespace
