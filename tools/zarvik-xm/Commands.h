// The subcommands of zarvik-xm and what they share.
#pragma once

#include <cstdint>
#include <vector>

#include "music/Offline.h"

namespace zxm {

struct Command {
    const char* name;
    const char* usage;                  // the arguments, after "zarvik-xm NAME"
    const char* help;                   // what the command does, a few lines
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

int runInfo(int argc, char** argv);
int runRender(int argc, char** argv);
int runPlay(int argc, char** argv);

extern const Command infoCommand;
extern const Command renderCommand;
extern const Command playCommand;

// Prints "zarvik-xm: " and the message to standard error; returns the failing exit status 1.
int fail(const char* format, ...);
// The same line for something the command goes on after.
void warn(const char* format, ...);
bool wantsHelp(int argc, char** argv);
void printHelp(const Command& command);

// Loads FILE through the player's loader into its song; prints the reason and returns false
// when the file cannot be read or is not a module the player takes, and says so when it loads
// but ends early. `image`, when given, gets the file's bytes (empty for a file too large for a
// memory image, which loads from its path).
bool loadSongFile(const char* path, xm::LoadParts parts = xm::LoadParts::Everything,
                  std::vector<std::uint8_t>* image = nullptr);

}  // namespace zxm
