// The program's own entry, called by the platform's entry point (main, WinMain) with the
// command line's arguments as UTF-8, the program's name first. Its result is the exit code.
#pragma once

#include <string>
#include <vector>

int zarvikMain(const std::vector<std::string>& arguments);
