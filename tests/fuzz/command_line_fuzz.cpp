// Fuzzes the Windows command-line splitter, built natively (it is string code alone; the UTF-16
// to UTF-8 conversion it calls is command_line_narrow.cpp here). The input after its first byte
// is UTF-16LE, as Windows hands a command line over.
//   First byte even: the input is a command line; the split must give the program's name and
//   arguments with no zero byte in them and valid UTF-8, the same as splitting at blanks when
//   the line holds no quote, and the same again when its arguments are quoted and split anew.
//   First byte odd: the input is a list of arguments (separated by U+0000), the first the
//   program's name; they are quoted as the C runtime's rules ask, joined, and must split back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/CommandLine.h"
#include "platform/win32/Utf8.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "command-line splitter: %s\n", what);
    std::abort();
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || (length > 1 && lead < 0xC2) || i + length > s.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// UTF-8 back to UTF-16 units (the splitter's output is valid UTF-8).
std::wstring widen(const std::string& s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += length;
    }
    return out;
}

// The line split at blanks, nothing else looked at.
std::vector<std::string> blankSeparated(const std::wstring& line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    for (bool first = true;; first = false) {
        while (!first && at < line.size() && isBlank(line[at])) ++at;
        if (!first && at == line.size()) break;
        const std::size_t end = std::min(line.find_first_of(L" \t", at), line.size());
        words.push_back(platform::narrow(line.substr(at, end - at)));
        at = end;
    }
    return words;
}

// An argument as a program writes it for the C runtime to read back.
void appendQuoted(std::wstring& line, const std::wstring& argument);

// A program's name and arguments written as one command line: the name always quoted (it cannot
// hold a quote), as Windows itself starts programs.
std::wstring joined(const std::wstring& name, const std::vector<std::wstring>& arguments) {
    std::wstring line = L"\"" + name + L"\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        line += i % 2 ? L"\t " : L" ";
        appendQuoted(line, arguments[i]);
    }
    return line;
}

void appendQuoted(std::wstring& line, const std::wstring& argument) {
    bool plain = !argument.empty();
    for (const wchar_t c : argument) plain = plain && !isBlank(c) && c != L'"';
    if (plain) {
        line += argument;
        return;
    }
    line += L'"';
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == L'\\') ++i, ++backslashes;
        if (i == argument.size()) {
            line.append(2 * backslashes, L'\\');  // before the closing quote
            break;
        }
        if (argument[i] == L'"') {
            line.append(2 * backslashes + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        line += argument[i];
    }
    line += L'"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::wstring units;  // UTF-16 code units, as the Windows wchar_t holds them
    for (std::size_t i = 1; i + 1 < size; i += 2) units += static_cast<wchar_t>(data[i] | data[i + 1] << 8);

    if ((data[0] & 1) == 0) {
        const std::wstring line(units.c_str());  // the command line ends at its first zero
        const std::vector<std::string> split = platform::splitCommandLine(line.c_str());
        if (split.empty()) fail("no program name");
        for (const std::string& argument : split)
            if (argument.find('\0') != std::string::npos || !validUtf8(argument))
                fail("an argument that is not UTF-8 text");
        if (line.find(L'"') == std::wstring::npos && split != blankSeparated(line))
            fail("a line without quotes splits other than at its blanks");
        if (split[0].find('"') != std::string::npos) fail("a quote in the program's name");
        std::vector<std::wstring> again;
        for (std::size_t i = 1; i < split.size(); ++i) again.push_back(widen(split[i]));
        if (platform::splitCommandLine(joined(widen(split[0]), again).c_str()) != split)
            fail("the split, quoted again, splits differently");
        return 0;
    }

    std::vector<std::wstring> arguments(1);
    for (const wchar_t c : units) {
        if (c == L'\0')
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    std::wstring name;  // without the quotes it cannot hold
    for (const wchar_t c : arguments[0])
        if (c != L'"') name += c;
    const std::vector<std::wstring> rest(arguments.begin() + 1, arguments.end());
    const std::vector<std::string> split = platform::splitCommandLine(joined(name, rest).c_str());
    if (split.size() != arguments.size()) fail("a quoted argument list splits into another number of arguments");
    if (split[0] != platform::narrow(name)) fail("the program's name does not split back");
    for (std::size_t i = 1; i < arguments.size(); ++i)
        if (split[i] != platform::narrow(arguments[i])) fail("a quoted argument does not split back");
    return 0;
}
