// zarvik-xm play's help and its one-line refusals; playing itself is tested in real time with
// the player's device tests.
#include <gtest/gtest.h>

#include <fstream>

#include "tool_support.h"

namespace {

using tooltest::run;

TEST(ZarvikXmPlayCli, HelpNamesTheOptionsAndTheKeys) {
    const auto top = run({"--help"});
    EXPECT_NE(top.out.find("zarvik-xm play [--stop-at-end] [--paused] FILE.xm"), std::string::npos) << top.out;
    const auto r = run({"play", "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: zarvik-xm play [--stop-at-end] [--paused] FILE.xm\n", 0), 0u) << r.out;
    for (const char* word : {"space", "+ and -", "left and right", "Escape"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(ZarvikXmPlayCli, RefusalsAreOneLineWithStatusOne) {
    const std::string text = tooltest::tempPath("not-a-module.xm");
    std::ofstream(text) << "hello\n";
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"play"}, "play takes FILE.xm"},
        {{"play", "a.xm", "b.xm"}, "play takes one FILE.xm"},
        {{"play", "--loop", text}, "unknown option '--loop'"},
        {{"play", "/nonexistent/song.xm"}, "cannot read /nonexistent/song.xm"},
        {{"play", text}, "is not an XM module"},
        {{"play", "--stop-at-end", text}, "is not an XM module"},
        // Standard input is not a terminal here: nothing could resume the song.
        {{"play", "--paused", text}, "--paused needs a terminal"},
    };
    for (const auto& c : cases) tooltest::expectRefusal(c.args, c.says);
}

}  // namespace
