// The document path taken from WinMain's command-line string.
#include <gtest/gtest.h>

#include "platform/win32/CommandLine.h"

namespace {

TEST(CommandLine, PathWithoutBlankStandsAsItIs) {
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"", ""},
        {"D:\\art\\file.nfo", "D:\\art\\file.nfo"},
        // Quotes alone do not make it a quoted path: it fails to open and the fall-back applies.
        {"\"D:\\art\\file.nfo\"", "\"D:\\art\\file.nfo\""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::pathFromCommandLine(c.line), c.path) << c.line;
}

TEST(CommandLine, BlankMeansQuotedPathAndOneMoreCharacter) {
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"\"C:\\my art\\file.nfo\" ", "C:\\my art\\file.nfo"},
        {"\"C:\\my art\\file.nfo\"", "C:\\my art\\file.nf"},  // nothing after the quote: one cut too many
        {"\"a b\" ", "a b"},
        {"abc d", "bc"},
        {"ab ", ""},
        // Shorter than three characters: never below the empty string.
        {" ", ""},
        {"a ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::pathFromCommandLine(c.line), c.path) << c.line;
    EXPECT_EQ(platform::pathFromCommandLine(nullptr), "");
}

}  // namespace
