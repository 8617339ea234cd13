// The program's arguments from the wide command line, split as the C runtime splits it for main.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits a whole command line, the program's name first: blanks and tabs separate arguments
// outside double quotes; 2n backslashes before a quote give n and the quote opens or closes a
// quoted part, 2n + 1 give n and a literal quote; "" inside a quoted part is a literal quote;
// other backslashes stand as they are. In the program's name quotes only open and close a quoted
// part, without any backslash rule. The results are UTF-8.
std::vector<std::string> splitCommandLine(const wchar_t* commandLine);

}  // namespace platform
