// Splitting of the wide command line, kept apart from the entry points so it can be tested.
#include "platform/win32/CommandLine.h"

#include "platform/win32/Utf8.h"

namespace platform {

namespace {

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    if (commandLine == nullptr) return arguments;
    const wchar_t* p = commandLine;

    // The program's name: quotes open and close, nothing escapes, a blank outside quotes ends it.
    std::wstring current;
    for (bool quoted = false; *p != L'\0' && (quoted || !isBlank(*p)); ++p) {
        if (*p == L'"')
            quoted = !quoted;
        else
            current += *p;
    }
    arguments.push_back(narrow(current));

    for (;;) {
        while (isBlank(*p)) ++p;
        if (*p == L'\0') break;
        current.clear();
        bool quoted = false;
        while (*p != L'\0' && (quoted || !isBlank(*p))) {
            std::size_t backslashes = 0;
            while (*p == L'\\') {
                ++backslashes;
                ++p;
            }
            if (*p != L'"') {
                current.append(backslashes, L'\\');
                if (*p == L'\0' || (!quoted && isBlank(*p))) break;
                current += *p++;
                continue;
            }
            current.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                current += L'"';
            } else if (quoted && p[1] == L'"') {
                current += L'"';
                ++p;
            } else {
                quoted = !quoted;
            }
            ++p;
        }
        arguments.push_back(narrow(current));
    }
    return arguments;
}

}  // namespace platform
