// Every program that writes a file named OUT, run as a program against what can go wrong: a full
// disk, OUT naming an input (itself, through a symbolic link or a hard link), a device, a FIFO,
// a kill part-way. Whatever happens, every file that was there stays as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formats/XmWriter.h"
#include "tests/support/ChildProgram.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using childprogram::readFile;

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A program that writes OUT, and which of its inputs OUT must never be.
struct Writer {
    const char* name;
    std::function<std::vector<std::string>(const std::string& folder, const std::string& out)> command;
    std::vector<std::string> inputs;  // names in the folder
    mode_t newMode;                   // a new OUT's mode under umask 027
};

const std::vector<Writer>& writers() {
    // clang-format off
    static const std::vector<Writer> all = {
        {"--pack",
         [](const std::string& f, const std::string& out) {
             return std::vector<std::string>{ZARVIK_READER, "--pack", out, "--document", f + "art.nfo", "--song",
                                             f + "song.xm"};
         },
         {"art.nfo", "song.xm"}, 0750},
        {"zarvik-nfo png",
         [](const std::string& f, const std::string& out) {
             return std::vector<std::string>{ZARVIK_NFO, "png", "--scale", "2", f + "art.nfo", out};
         },
         {"art.nfo"}, 0640},
        {"zarvik-nfo text",
         [](const std::string& f, const std::string& out) {
             return std::vector<std::string>{ZARVIK_NFO, "text", f + "art.nfo", out};
         },
         {"art.nfo"}, 0640},
        {"zarvik-xm render",
         [](const std::string& f, const std::string& out) {
             return std::vector<std::string>{ZARVIK_XM, "render", f + "song.xm", out};
         },
         {"song.xm"}, 0640},
    };
    // clang-format on
    return all;
}

struct Result {
    int status = -1;
    std::string err;
};

class Output : public ::testing::Test {
protected:
    void SetUp() override {
        folder = childprogram::tempPath("zarvik_output", "folder") + "/";
        fs::create_directories(folder);
        // Varied text, so that every output is far larger than the small disk below.
        std::mt19937 random(7);
        std::string art;
        for (int line = 0; line < 300; ++line) {
            for (int column = 0; column < 79; ++column) art += static_cast<char>(33 + random() % 200);
            art += '\n';
        }
        writeFile(folder + "art.nfo", art);
        xmwriter::Module m = xmwriter::simpleModule();
        m.patterns[0].at(0, 0) = {xmwriter::note("C-4"), 1, 0x40, 0, 0};
        const std::vector<std::uint8_t> song = xmwriter::write(m);
        writeFile(folder + "song.xm", std::string(song.begin(), song.end()));
    }
    void TearDown() override { fs::remove_all(folder); }

    // `shell` goes in front of the program in a POSIX shell (ulimit, umask, trap, timeout).
    Result run(const std::vector<std::string>& command, const std::string& shell = "") {
        std::string line = shell;
        for (const std::string& word : command) line += childprogram::quote(word) + " ";
        line += "2>" + childprogram::quote(folder + ".err") + " >/dev/null </dev/null";
        const int raw = std::system(line.c_str());
        Result r{raw >= 0 ? (raw >> 8) & 0xFF : -1, readFile(folder + ".err")};
        fs::remove(folder + ".err");
        return r;
    }

    // Every name in the folder with its kind, mode and bytes: what must not change.
    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> seen;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat s {};
            const std::string path = entry.path().string();
            ::lstat(path.c_str(), &s);
            std::string what = std::to_string(s.st_mode) + ":";
            // Its size and a hash, so that a failure prints a line rather than the file.
            if (S_ISREG(s.st_mode)) {
                const std::string bytes = readFile(path);
                what += std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
            }
            if (S_ISLNK(s.st_mode)) what += fs::read_symlink(path).string();
            seen[entry.path().filename().string()] = what;
        }
        return seen;
    }

    std::string folder;
};

TEST_F(Output, AFullDiskLeavesTheOldOutAsItWasAndNoTemporary) {
    // Writes past 32 KiB fail with EFBIG, as on a full disk; the signal would end the program first.
    const std::string smallDisk = "trap '' XFSZ; ulimit -f 64; exec ";
    for (const Writer& w : writers()) {
        writeFile(folder + "out", std::string(150 * 1024, 'o'));
        const auto before = snapshot();
        const Result r = run(w.command(folder, folder + "out"), smallDisk);
        EXPECT_EQ(r.status, 1) << w.name << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << w.name << ": " << r.err;
        EXPECT_EQ(snapshot(), before) << w.name;
    }
}

TEST_F(Output, OutNamingAnInputIsRefusedAndTheInputKept) {
    for (const Writer& w : writers()) {
        for (const std::string& input : w.inputs) {
            fs::remove(folder + "link");
            fs::remove(folder + "hard");
            fs::create_symlink(folder + input, folder + "link");
            fs::create_hard_link(folder + input, folder + "hard");
            const auto before = snapshot();
            for (const std::string& out : {folder + input, folder + "link", folder + "hard"}) {
                const Result r = run(w.command(folder, out));
                EXPECT_EQ(r.status, 1) << w.name << " onto " << out;
                EXPECT_NE(r.err.find("is the same file as"), std::string::npos) << w.name << ": " << r.err;
                EXPECT_EQ(snapshot(), before) << w.name << " onto " << out;
            }
        }
    }
}

TEST_F(Output, AFifoOrALoopOfLinksIsRefusedAtOnceAndStaysAsItWas) {
    ASSERT_EQ(::mkfifo((folder + "fifo").c_str(), 0666), 0);
    fs::create_symlink("loop", folder + "loop");
    const auto before = snapshot();
    for (const Writer& w : writers()) {
        for (const char* name : {"fifo", "loop"}) {
            // No reader ever comes: a program that opened the FIFO would wait until timeout ended it (124).
            const Result r = run(w.command(folder, folder + name), "exec timeout 60 ");
            EXPECT_EQ(r.status, 1) << w.name << " onto " << name << ": " << r.err;
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << w.name << ": " << r.err;
            EXPECT_EQ(snapshot(), before) << w.name << " onto " << name;
        }
    }
}

TEST_F(Output, ADeviceIsRefusedAndKeepsItsMode) {
    // A null device of the test's own, so that no fault can touch the machine's.
    if (::mknod((folder + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "making a device node needs root";
    ::chmod((folder + "null").c_str(), 0666);
    const auto before = snapshot();
    for (const Writer& w : writers()) {
        const Result r = run(w.command(folder, folder + "null"));
        EXPECT_EQ(r.status, 1) << w.name << ": " << r.err;
        EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << w.name << ": " << r.err;
        EXPECT_EQ(snapshot(), before) << w.name;
    }
}

TEST_F(Output, AReplacedFileKeepsItsModeAndANewOneHasTheUmasks) {
    for (const Writer& w : writers()) {
        fs::remove(folder + "old");
        fs::remove(folder + "new");
        writeFile(folder + "old", "old bytes");
        ::chmod((folder + "old").c_str(), 0600);
        const Result replaced = run(w.command(folder, folder + "old"), "umask 027; ");
        ASSERT_EQ(replaced.status, 0) << w.name << ": " << replaced.err;
        struct stat s {};
        ASSERT_EQ(::stat((folder + "old").c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, 0600u) << w.name;
        EXPECT_NE(readFile(folder + "old"), "old bytes") << w.name;

        const Result made = run(w.command(folder, folder + "new"), "umask 027; ");
        ASSERT_EQ(made.status, 0) << w.name << ": " << made.err;
        ASSERT_EQ(::stat((folder + "new").c_str(), &s), 0);
        EXPECT_EQ(s.st_mode & 07777, w.newMode) << w.name;
        // What was written is the whole output: the same as the replaced file's new bytes.
        EXPECT_EQ(readFile(folder + "new"), readFile(folder + "old")) << w.name;

        // Through a symbolic link the file it names is replaced, and the link stays a link.
        fs::remove(folder + "to-old");
        fs::create_symlink("old", folder + "to-old");
        writeFile(folder + "old", "old bytes");
        ASSERT_EQ(run(w.command(folder, folder + "to-old")).status, 0) << w.name;
        EXPECT_TRUE(fs::is_symlink(folder + "to-old")) << w.name;
        EXPECT_EQ(readFile(folder + "old"), readFile(folder + "new")) << w.name;

        // A link to where nothing is yet makes the file it names.
        fs::remove(folder + "made");
        fs::remove(folder + "to-made");
        fs::create_symlink("made", folder + "to-made");
        ASSERT_EQ(run(w.command(folder, folder + "to-made")).status, 0) << w.name;
        EXPECT_TRUE(fs::is_symlink(folder + "to-made")) << w.name;
        EXPECT_EQ(readFile(folder + "made"), readFile(folder + "new")) << w.name;

        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"art.nfo", "song.xm", "old", "new", "to-old", "made", "to-made"}))
            << w.name;
    }
}

TEST_F(Output, AKilledPackLeavesTheOldOutAsItWas) {
    // A large document, so that the new program takes a while to write.
    writeFile(folder + "big.nfo", std::string(48u << 20, 'x'));
    writeFile(folder + "packed", std::string(150 * 1024, 'o'));
    const std::string out = folder + "packed";
    const std::string old = readFile(out);
    const std::vector<std::string> words = {ZARVIK_READER, "--pack", out, "--document", folder + "big.nfo"};
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    bool killedWhileWriting = false;
    for (int attempt = 0; attempt < 5 && !killedWhileWriting; ++attempt) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);

        // The temporary is a new name beside OUT; it must be there while the program writes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string temporary;
        int status = 0;
        bool ended = false;
        while (temporary.empty() && !ended && std::chrono::steady_clock::now() < deadline) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(".packed.", 0) == 0) temporary = entry.path().string();
            }
            ended = temporary.empty() && ::waitpid(pid, &status, WNOHANG) == pid;
        }
        ASSERT_FALSE(ended) << "the program ended before any temporary beside OUT was seen";
        ASSERT_FALSE(temporary.empty()) << "no temporary beside OUT within a minute";
        ::kill(pid, SIGSTOP);
        // Stopped with the temporary still there: the new program has not taken OUT's name yet.
        killedWhileWriting = fs::exists(temporary);
        ::kill(pid, SIGKILL);
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        if (killedWhileWriting)
            EXPECT_EQ(readFile(out), old);
        else
            writeFile(out, old);  // it finished first: try again
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".packed.", 0) == 0) fs::remove(entry.path());
    }
    EXPECT_TRUE(killedWhileWriting) << "every run finished before it could be stopped";
}

}  // namespace

namespace {

TEST_F(Output, APackOverTheRunningProgramIsRefused) {
    // A copy of its own, so that no fault can touch the build's program.
    fs::copy_file(ZARVIK_READER, folder + "reader");
    fs::permissions(folder + "reader", fs::perms::owner_all);
    const auto before = snapshot();
    const Result r = run({folder + "reader", "--pack", folder + "reader", "--document", folder + "art.nfo"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("is this program"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
