// zarvik-xm play without a terminal, through SDL's disk driver: it prints the title, plays the
// song in real time and ends by itself at the song's end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "formats/XmWriter.h"
#include "realtime_support.h"

namespace {

using namespace realtime;

// 23 rows at speed 6 and 125 BPM, 5760 frames a row: 2.76 s, a different note every 4 rows.
// The song ends 384 frames into a block of 1024.
std::vector<std::uint8_t> shortSong() {
    xmwriter::Module m = xmwriter::simpleModule();
    m.title = "short\x7f \x1b[2Jsong";  // the loader keeps printable ASCII and DEL
    m.patterns.clear();
    xmwriter::Pattern& p = m.addPattern(23);
    const char* notes[] = {"C-4", "E-4", "G-4", "C-5", "G-4", "E-4"};
    for (int i = 0; i < 6; ++i) p.at(4 * i, 0) = {xmwriter::note(notes[i]), 1, 0, 0, 0};
    return xmwriter::write(m);
}

TEST(PlayCommand, WithoutATerminalPlaysTheSongToItsEndThroughTheDevice) {
    const std::string folder = tempFolder();
    const std::string module = folder + "short.xm";
    const std::vector<std::uint8_t> image = shortSong();
    std::ofstream(module, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

    const std::string capture = folder + "capture.raw";
    const std::string out = folder + "stdout";
    // `timeout` only ends a run that would hang; the song lasts three seconds.
    const std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + quote(capture) + " timeout 120 " +
                                quote(ZARVIK_XM) + " play " + quote(module) + " >" + quote(out) +
                                " 2>/dev/null </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    EXPECT_EQ(readText(out), "short? [2Jsong\n") << "the title, made printable";

    const std::vector<std::int16_t> captured = samplesOf(readText(capture));
    const std::vector<std::int16_t> rendered = renderWithTool(module, 60, folder);
    ASSERT_EQ(rendered.size(), 23u * 5760 * 2) << "the whole song, once";
    const long start = alignment(captured, rendered);
    ASSERT_GE(start, 0);
    EXPECT_EQ(start % 1024, 0);
    // The device plays on after the end has been rendered until it has played the song's last
    // frame: the capture holds the whole song, then silence.
    const long heard = firstDifference(captured, start, rendered);
    EXPECT_EQ(heard, long(rendered.size() / 2)) << "capture and render differ at frame " << heard;
    EXPECT_TRUE(silentFrom(captured, std::size_t(start + heard)));
    std::filesystem::remove_all(folder);
}

}  // namespace
