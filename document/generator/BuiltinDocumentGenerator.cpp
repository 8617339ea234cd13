// Build step: turns the built-in document's UTF-8 source into a C++ table of code-page-437
// lines, and fails the build on anything that would not come out as written.
//   zarvik-builtin-document <source.txt> <output.cpp> <line count>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/Cp437.h"
#include "document/Utf8.h"

namespace {

constexpr std::size_t maximumLineBytes = 81;  // what one read of the document takes

[[noreturn]] void fail(const char* source, std::size_t line, std::size_t column, const std::string& why) {
    std::fprintf(stderr, "%s:%zu:%zu: %s\n", source, line + 1, column + 1, why.c_str());
    std::exit(1);
}

std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            // Always three octal digits, so the next character can never join the escape.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            out += escape;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <source.txt> <output.cpp> <line count>\n", argv[0]);
        return 2;
    }
    const char* source = argv[1];
    const std::size_t expectedLines = std::strtoul(argv[3], nullptr, 10);

    std::ifstream in(source, std::ios::binary);
    if (!in) fail(source, 0, 0, "cannot read the file");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (!text.empty() && text.back() != '\n') fail(source, 0, 0, "the last line has no line feed");

    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a checkout with CR LF ends
        const std::size_t number = lines.size();

        std::string bytes;
        std::size_t column = 0;
        for (std::size_t at = 0; at < line.size(); ++column) {
            char32_t codePoint;
            const int length =
                decodeUtf8(reinterpret_cast<const unsigned char*>(line.data()) + at, line.size() - at, codePoint);
            if (length == 0) fail(source, number, column, "malformed UTF-8");
            at += length;
            const int byte = cp437Byte(codePoint);
            if (byte < 0) {
                char why[96];
                std::snprintf(why, sizeof why, "U+%04X has no code-page-437 byte", static_cast<unsigned>(codePoint));
                fail(source, number, column, why);
            }
            // The font leaves these cells blank, so the source would show what the reader does not.
            if (byte == 9 || byte == 10 || byte == 13 || byte == 255) {
                char why[96];
                std::snprintf(why, sizeof why, "U+%04X is byte %d, drawn as a blank cell; write a space",
                              static_cast<unsigned>(codePoint), byte);
                fail(source, number, column, why);
            }
            bytes += static_cast<char>(byte);
        }
        // An editor may strip trailing blanks unseen; forbidding them keeps every width as written.
        if (!bytes.empty() && bytes.back() == ' ') fail(source, number, bytes.size() - 1, "trailing space");
        if (bytes.size() > maximumLineBytes)
            fail(source, number, maximumLineBytes, "line longer than " + std::to_string(maximumLineBytes) + " bytes");
        lines.push_back(bytes);
        start = end + 1;
    }
    if (lines.size() != expectedLines)
        fail(source, lines.size(), 0,
             "found " + std::to_string(lines.size()) + " lines, expected " + std::to_string(expectedLines));

    std::string out = "// Generated from " + std::filesystem::path(source).filename().string() +
                      " by zarvik-builtin-document; edit that file instead.\n"
                      "#include \"document/BuiltinDocument.h\"\n\n"
                      "// Sized by the declaration, so a different count does not compile.\n"
                      "const char* const builtinDocumentLines[] = {\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char number[40];
        std::snprintf(number, sizeof number, "    /* %3zu */ ", i);
        out += number + literal(lines[i]) + ",\n";
    }
    out += "};\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
