// The wide command line split as the C runtime splits it: Explorer's quoted paths, launchers'
// trailing blanks, the runtime's backslash rules, names in any script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"

namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, SplitsAsTheRuntimeDoes) {
    struct Case {
        const wchar_t* line;
        Arguments arguments;
    };
    // clang-format off
    const Case cases[] = {
        {L"zarvik-reader.exe", {"zarvik-reader.exe"}},
        {L"zarvik-reader.exe ", {"zarvik-reader.exe"}},
        {L"", {""}},
        {L"zarvik-reader.exe D:\\art\\file.nfo", {"zarvik-reader.exe", "D:\\art\\file.nfo"}},
        // Explorer's form: nothing after the closing quote; a launcher's adds a blank.
        {L"zarvik-reader.exe \"C:\\My Art\\file with spaces.nfo\"", {"zarvik-reader.exe", "C:\\My Art\\file with spaces.nfo"}},
        {L"zarvik-reader.exe \"C:\\My Art\\file.nfo\" ", {"zarvik-reader.exe", "C:\\My Art\\file.nfo"}},
        {L"zarvik-reader.exe \"D:\\art\\file.nfo\"", {"zarvik-reader.exe", "D:\\art\\file.nfo"}},
        // The program's own path may hold blanks and backslashes; only quotes count there.
        {L"\"C:\\Program Files\\Zarvik\\zarvik-reader.exe\" a.nfo", {"C:\\Program Files\\Zarvik\\zarvik-reader.exe", "a.nfo"}},
        {L"\"C:\\dir\\\\\"x.exe a", {"C:\\dir\\\\x.exe", "a"}},
        {L"p  a.nfo \t b.nfo", {"p", "a.nfo", "b.nfo"}},
        {L"p C:\\My Art\\file.nfo", {"p", "C:\\My", "Art\\file.nfo"}},
        {L"p \"\"", {"p", ""}},
        {L"p a\"b c\"d", {"p", "ab cd"}},
        // Backslashes: literal unless before a quote; 2n give n, 2n + 1 give n and a quote.
        {L"p a\\\\b", {"p", "a\\\\b"}},
        {L"p \"C:\\dir\\\\\"", {"p", "C:\\dir\\"}},
        {L"p a\\\"b", {"p", "a\"b"}},
        {L"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {L"p \"a\"\"b\"", {"p", "a\"b"}},
        {L"p \"unclosed quote", {"p", "unclosed quote"}},
        {L"p trailing\\", {"p", "trailing\\"}},
        // Names outside any ANSI code page come out as UTF-8.
        {L"p \"C:\\\x0410\x0440\x0442\\\x0444\x0430\x0439\x043b.nfo\"",
         {"p", "C:\\\xd0\x90\xd1\x80\xd1\x82\\\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.nfo"}},
        {L"p C:\\\x7d75\\\x30d5\x30a1\x30a4\x30eb.nfo", {"p", "C:\\\xe7\xb5\xb5\\\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab.nfo"}},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(platform::splitCommandLine(c.line), c.arguments);
    EXPECT_TRUE(platform::splitCommandLine(nullptr).empty());
}

}  // namespace
