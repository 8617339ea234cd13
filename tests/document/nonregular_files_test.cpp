// Files that are not regular files: a FIFO, a socket, devices. None is a document, and none may
// hold the load: a FIFO without a writer would block an ordinary open for good.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "document/BuiltinDocument.h"

using Lines = std::vector<std::string>;

namespace {

// A Unix socket bound at `path`; the descriptor stays open for the test's life.
int bindSocket(const std::string& path) {
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (listener >= 0) ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return listener;
}

}  // namespace

TEST(DocumentSource, DevicesFifosAndSocketsFallThroughWithoutWaiting) {
    TempFolder folder;
    const std::string fifo = (folder.path / "fifo.nfo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socket = (folder.path / "socket.nfo").string();
    const int listener = bindSocket(socket);
    ASSERT_TRUE(std::filesystem::is_socket(socket));
    folder.write("readme.nfo", "readme\n");

    for (const std::string& path : {fifo, socket, std::string("/dev/zero"), std::string("/dev/null")}) {
        if (!std::filesystem::exists(path)) continue;
        // A FIFO without a writer would hold an opening read for ever: the load runs apart, and
        // a writer sets it free if it hangs.
        auto lines = std::async(std::launch::async, [&] { return loadLines(path.c_str()); });
        if (lines.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << path << " held the load";
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(lines.get(), (Lines{"readme\n"})) << path;
    }
    // Named readme.nfo, a FIFO is no document either: the built-in text shows.
    std::filesystem::remove(folder.path / "readme.nfo");
    ASSERT_EQ(::mkfifo((folder.path / "readme.nfo").c_str(), 0600), 0);
    loadDocument("/dev/zero");
    EXPECT_FALSE(document.linesFromFile);
    EXPECT_EQ(documentLineCount(), builtinDocumentLineCount);
    releaseDocument();
    ::close(listener);
}
