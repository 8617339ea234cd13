// zarvik-xm: inspects and renders XM modules with the viewer's own music player.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Commands.h"
#include "music/MixerWide.h"
#include "platform/Arguments.h"
#include "zarvik/Version.h"

namespace zxm {

namespace {

// Turns the process's arguments into one vector and hands them to the subcommand named first,
// whose return value becomes the exit status. This table drives both the usage text and the
// dispatch, so a command listed here appears in both. Version and help requests are answered
// before the table is searched, and a subcommand's own help before it runs. Errors and warnings,
// from the subcommands too, go through one printer.
const Command* const commands[] = {&infoCommand, &renderCommand, &playCommand};

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:");
    // The first command shares the line with "usage:"; the later ones get seven spaces, the width
    // of "usage: ", so that the names align.
    const char* lead = " ";
    for (const Command* c : commands) {
        std::fprintf(to, "%szarvik-xm %s %s\n", lead, c->name, c->usage);
        lead = "       ";
    }
    std::fprintf(to, "       zarvik-xm COMMAND --help\n");
    std::fprintf(to, "       zarvik-xm --help | --version\n");
}

}  // namespace

namespace {

void say(const char* format, va_list args) {
    // Flushed first, so that the message follows what was already printed when both streams share
    // a terminal.
    std::fflush(stdout);
    std::fputs("zarvik-xm: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

int fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say(format, args);
    va_end(args);
    return 1;
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    say(format, args);
    va_end(args);
}

bool wantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    }
    return false;
}

void printHelp(const Command& command) {
    std::printf("usage: zarvik-xm %s %s\n\n%s", command.name, command.usage, command.help);
}

}  // namespace zxm

int main(int rawArgc, char** rawArgv) {
    using namespace zxm;
    // UTF-8 arguments on every platform: on Windows from the wide command line, so that paths in
    // any script arrive whole.
    std::vector<std::string> arguments = platform::programArguments(rawArgc, rawArgv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    // Keeps the convention that argv[argc] is null; argc is taken from the strings and leaves this
    // entry out. The pointers lead into those strings, which must stay unchanged while a command
    // runs.
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    char** argv = pointers.data();
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        // The second line names the mixer's vector path, for benchmarks run under ZARVIK_SIMD.
        std::printf("zarvik-xm %s\nmixer: %s\n", zarvik::version, xm::mixPathName(xm::mixPathInUse()));
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 1 : 0;
    }
    for (const Command* c : commands) {
        if (std::strcmp(argv[1], c->name) == 0) {
            if (wantsHelp(argc - 1, argv + 1)) {
                printHelp(*c);
                return 0;
            }
            return c->run(argc - 1, argv + 1);
        }
    }
    return fail("unknown command '%s' (try zarvik-xm --help)", argv[1]);
}
