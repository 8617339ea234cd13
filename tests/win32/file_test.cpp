// Only disk files open: a device such as the console or the null device opens under its name
// too, and reading the console would wait for a key.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/File.h"
#include "tests/support/TempName.h"

TEST(Win32File, DevicesDoNotOpenDiskFilesDo) {
    for (const char* device : {"NUL", "CON", "CONIN$", "\\\\.\\NUL"})
        EXPECT_EQ(platform::openFile(device), nullptr) << device;

    const std::filesystem::path path = testsupport::tempName("win32-file-test.nfo");
    std::ofstream(path, std::ios::binary) << "text\n";
    platform::File* file = platform::openFile(path.string().c_str());
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    EXPECT_EQ(platform::readFile(file, bytes, sizeof bytes), 5);
    platform::closeFile(file);
    std::filesystem::remove(path);
}
