// A file the user may not read falls through to readme.nfo. Root reads every file, so the load
// runs in a child that has given root up first (CI runs as root).
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "TempFolder.h"

namespace {

constexpr uid_t nobody = 65534;

// Exit codes of the child.
enum : int { FellThrough = 0, ReadSomethingElse = 1, KeptPrivileges = 2, StillReadable = 3 };

}  // namespace

TEST(DocumentSource, AnUnreadableFileFallsThrough) {
    TempFolder folder;  // the working directory, readable by everyone
    const std::string locked = folder.write("locked.nfo", "secret\n");
    folder.write("readme.nfo", "readme\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(KeptPrivileges);
        if (std::ifstream(locked).is_open()) _exit(StillReadable);
        _exit(loadLines(locked.c_str()) == std::vector<std::string>{"readme\n"} ? FellThrough : ReadSomethingElse);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), FellThrough)
        << "1: read something else, 2: could not give root up, 3: the locked file still opens";
}
