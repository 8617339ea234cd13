// zarvik-nfo: a document as the reader shows it, drawn into a PNG or written out as UTF-8 text.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "PngOutput.h"
#include "Render.h"
#include "document/Document.h"
#include "document/OpenFailure.h"
#include "document/Utf8.h"
#include "platform/Arguments.h"
#include "platform/File.h"
#include "platform/OutputFile.h"
#include "platform/Resources.h"
#include "platform/Terminal.h"
#include "zarvik/Version.h"

namespace {

constexpr int atlasResource = 2;
// Standard input is read whole before the line rules apply; no real document comes near this.
constexpr std::size_t standardInputLimit = 64u << 20;

const char usage[] =
    "usage: zarvik-nfo png [--scale N] [--colours reader|plain] [--time T] [--lines FIRST:COUNT] [--utf8]\n"
    "                      FILE OUT.png\n"
    "       zarvik-nfo text [--utf8] FILE [OUT]\n"
    "       zarvik-nfo --help | --version\n"
    "FILE - reads standard input; OUT - (or no OUT for text) writes to standard output.\n"
    "png draws the document with the reader's own font, advance and line breaks: reader colours\n"
    "are those of the text at scene time T (seconds, default 0), plain is light grey on black;\n"
    "--scale enlarges every pixel (1 to 8). text writes each document line as one line of UTF-8.\n"
    "--utf8 reads FILE as UTF-8 (as a file that starts with a byte-order mark always is): each\n"
    "character code page 437 has becomes its byte, any other '?'.\n"
    "Limits: FILE is read as the viewer reads it, at most 1,048,576 lines and 64 MiB; a picture has\n"
    "at most 720,000,000 pixels (124,998 lines at scale 1) and is refused before drawing when larger.\n"
    "It is drawn a line at a time, so memory stays under 200 MB (110 MB for 1,048,576 line feeds).\n"
    "OUT is written beside itself and replaces the file only when complete; it must not be FILE\n"
    "or anything but a regular file.\n";

int fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "zarvik-nfo: %s\n", message.c_str());
    return 1;
}

struct Failure {
    std::string message;
};

// Fills the process-wide document from FILE or standard input, by the reader's rules.
void loadInput(const char* path, bool utf8) {
    if (std::strcmp(path, "-") == 0) {
        platform::setBinaryStandardInput();
        std::vector<unsigned char> bytes;
        unsigned char chunk[65536];
        for (std::size_t got; bytes.size() <= standardInputLimit && (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + got);
        if (std::ferror(stdin)) throw Failure{std::string("standard input: ") + std::strerror(errno)};
        loadDocumentBytes(bytes.data(), std::min(bytes.size(), standardInputLimit), utf8);
        return;
    }
    platform::File* file = platform::openFile(path);
    if (file == nullptr) throw Failure{std::string(path) + ": " + whyNotOpened(path)};
    loadDocumentFile(file, utf8);
    platform::closeFile(file);
}

// Asked before the input is read: a file OUT replaces only a regular file, never the input.
void checkOutput(const char* out, const char* input) {
    if (std::strcmp(out, "-") == 0) return;
    const platform::OutputCheck check = platform::checkOutput(out, &input, std::strcmp(input, "-") == 0 ? 0 : 1);
    switch (check.refusal) {
        case platform::OutputRefusal::None: return;
        case platform::OutputRefusal::Directory: throw Failure{std::string(out) + ": cannot write: is a directory"};
        case platform::OutputRefusal::NotRegularFile:
            throw Failure{std::string(out) + ": cannot write: not a regular file"};
        case platform::OutputRefusal::SameAsInput:
            throw Failure{std::string(out) + ": cannot write: is the same file as " + input};
    }
}

// The bitmap's first stored row becomes the image's row 0, as the reader's texture takes it.
resgen::Image readerAtlas() {
    platform::Bitmap* bitmap = platform::loadBitmap(atlasResource);
    platform::BitmapInfo info{};
    if (!platform::getBitmapInfo(bitmap, info) || info.bitsPerPixel != 24 || info.width <= 0 || info.height <= 0) {
        platform::deleteBitmap(bitmap);
        throw Failure{"this program carries no glyph atlas"};
    }
    resgen::Image atlas(info.width, info.height);
    const std::size_t stride = (static_cast<std::size_t>(info.width) * 3 + 3) & ~std::size_t(3);
    for (int y = 0; y < info.height; ++y) {
        const auto* row = static_cast<const unsigned char*>(info.pixels) + stride * y;
        for (int x = 0; x < info.width; ++x) atlas.at(x, y) = {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    }
    platform::deleteBitmap(bitmap);
    return atlas;
}

bool parseLong(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

int png(int argc, char** argv) {
    nfo::RenderOptions options;
    bool utf8 = false;
    std::vector<const char*> names;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--utf8") {
            utf8 = true;
        } else if (option == "--scale" && hasValue) {
            long scale;
            if (!parseLong(argv[++i], scale) || scale < 1 || scale > 8) return fail("--scale takes 1 to 8");
            options.scale = static_cast<int>(scale);
        } else if (option == "--colours" && hasValue) {
            const std::string value = argv[++i];
            if (value != "reader" && value != "plain") return fail("--colours takes reader or plain");
            options.colours = value == "reader" ? nfo::Colours::Reader : nfo::Colours::Plain;
        } else if (option == "--time" && hasValue) {
            char* end = nullptr;
            options.sceneTime = std::strtof(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(options.sceneTime))
                return fail("--time takes seconds, such as 12.5");
        } else if (option == "--lines" && hasValue) {
            const std::string value = argv[++i];
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos || !parseLong(value.substr(0, colon).c_str(), options.first) ||
                !parseLong(value.substr(colon + 1).c_str(), options.count) || options.first < 0 || options.count < 1)
                return fail("--lines takes FIRST:COUNT, a line from 0 and a count from 1");
        } else if (option.size() > 1 && option[0] == '-') {
            return fail("png: unknown option or missing value: " + option + " (try zarvik-nfo --help)");
        } else {
            names.push_back(argv[i]);
        }
    }
    if (names.size() != 2) return fail("png takes FILE and OUT.png (try zarvik-nfo --help)");
    checkOutput(names[1], names[0]);
    const resgen::Image atlas = readerAtlas();
    loadInput(names[0], utf8);
    std::vector<const char*> lines(documentLineCount());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = documentLine(i);
    nfo::BandPainter painter(atlas, lines, options);
    const nfo::Layout& layout = painter.layout();
    // Refused before anything is drawn: the bands bound the memory, this bounds the time and the file.
    if (layout.pixels() > nfo::maxPicturePixels)
        throw Failure{std::string(names[0]) + ": a picture of " + std::to_string(layout.width) + " x " +
                      std::to_string(std::int64_t(layout.bandHeight) * layout.bandCount) +
                      " pixels is more than the 720,000,000 this program draws (--lines draws a part)"};
    const auto draw = [&painter](int index, resgen::Image& band) { painter.draw(index, band); };
    const auto writeTo = [&](std::FILE* stream) {
        return nfo::writePngBands(stream, layout.width, layout.bandHeight, static_cast<int>(layout.bandCount), draw);
    };
    if (std::strcmp(names[1], "-") == 0) {
        platform::setBinaryStandardOutput();
        if (!writeTo(stdout) || std::fflush(stdout) != 0) return fail("cannot write to standard output");
    } else {
        platform::OutputFile* output = platform::beginOutput(names[1], false);
        if (output == nullptr) return fail(std::string(names[1]) + ": cannot write");
        if (!writeTo(platform::outputStream(output))) {
            platform::abandonOutput(output);
            return fail(std::string(names[1]) + ": cannot write");
        }
        if (!platform::finishOutput(output)) return fail(std::string(names[1]) + ": cannot write");
    }
    releaseDocument();
    return 0;
}

int text(int argc, char** argv) {
    bool utf8 = false;
    std::vector<const char*> names;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--utf8") utf8 = true;
        else if (option.size() > 1 && option[0] == '-') return fail("text: unknown option " + option + " (try zarvik-nfo --help)");
        else names.push_back(argv[i]);
    }
    if (names.size() != 1 && names.size() != 2) return fail("text takes one FILE and maybe OUT (try zarvik-nfo --help)");
    const bool toFile = names.size() == 2 && std::strcmp(names[1], "-") != 0;
    if (toFile) checkOutput(names[1], names[0]);
    loadInput(names[0], utf8);
    std::string out;
    for (std::size_t index = 0; index < documentLineCount(); ++index) {
        const char* line = documentLine(index);
        const std::size_t length = std::strlen(line);
        // The line feed a line keeps from the file is the end of the output line, not a glyph.
        const std::size_t shown = length > 0 && line[length - 1] == '\n' ? length - 1 : length;
        for (std::size_t i = 0; i < shown; ++i) {
            char character[4];
            out.append(character, utf8ForCp437(static_cast<unsigned char>(line[i]), character));
        }
        out += '\n';
    }
    releaseDocument();
    if (toFile) {
        if (!platform::writeWholeFile(names[1], out.data(), out.size(), false))
            return fail(std::string(names[1]) + ": cannot write");
    } else if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        return fail("cannot write to standard output");
    }
    return 0;
}

}  // namespace

int main(int rawArgc, char** rawArgv) {
    // UTF-8 on every system (on Windows from the wide command line).
    std::vector<std::string> arguments = platform::programArguments(rawArgc, rawArgv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    char** const argv = pointers.data();
    if (argc < 2) return fail("no command: png or text (try zarvik-nfo --help)");
    const std::string command = argv[1];
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    if (command == "--version") {
        std::printf("zarvik-nfo %s\n", zarvik::version);
        return 0;
    }
    try {
        if (command == "png") return png(argc - 2, argv + 2);
        if (command == "text") return text(argc - 2, argv + 2);
    } catch (const Failure& failure) {
        return fail(failure.message);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    return fail("unknown command '" + command + "' (try zarvik-nfo --help)");
}
