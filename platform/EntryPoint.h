// The program's own entry, called by the platform's entry point (main, WinMain) once it has
// taken the document path from the command line. Its result is the process exit code.
#pragma once

int zarvikMain(const char* path);
