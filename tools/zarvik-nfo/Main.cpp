// zarvik-nfo: a document as the reader shows it, drawn into a PNG or written out as UTF-8 text.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PngOutput.h"
#include "Render.h"
#include "document/Document.h"
#include "document/OpenFailure.h"
#include "document/TextModeReader.h"
#include "document/Utf8.h"
#include "platform/Arguments.h"
#include "platform/File.h"
#include "platform/OutputFile.h"
#include "platform/Resources.h"
#include "platform/Terminal.h"
#include "resources/ResourceIds.h"
#include "zarvik/Version.h"

namespace {

// Standard input is read whole before the line rules apply; no real document comes near this.
constexpr std::size_t standardInputLimit = 64u << 20;

// The limits are written out as text and do not follow the code. A change to the tab range in
// readingOption, the scale range in png or nfo::maxPicturePixels needs a change here too.
const char usage[] =
    "usage: zarvik-nfo png [--scale N] [--colours reader|plain] [--time T] [--lines FIRST:COUNT]\n"
    "                      [--utf8 | --cp437] [--tabs N] FILE OUT.png\n"
    "       zarvik-nfo text [--utf8 | --cp437] [--tabs N] FILE [OUT]\n"
    "       zarvik-nfo --help | --version\n"
    "FILE - reads standard input; OUT - (or no OUT for text) writes to standard output.\n"
    "png draws the document with the reader's own font, advance and line breaks: reader colours\n"
    "are those of the text at scene time T (seconds, default 0), plain is light grey on black;\n"
    "--scale enlarges every pixel (1 to 8). text writes each line of FILE as one line of UTF-8,\n"
    "whole however long, with a zero byte or a lone carriage return as a blank, for pasting.\n"
    "FILE is read as UTF-8 when it is valid UTF-8 throughout with at least one multi-byte\n"
    "character, or starts with a UTF-8 byte-order mark, and as UTF-16 after its byte-order mark;\n"
    "each character code page 437 has becomes its byte, any other '?'. --utf8 reads it as UTF-8\n"
    "even where it is not valid; --cp437 takes its bytes as they are. --tabs N puts tab stops\n"
    "every N columns (1 to 32, default 8).\n"
    "Limits: FILE is read as the viewer reads it, at most 1,048,576 lines and 64 MiB; a picture has\n"
    "at most 720,000,000 pixels (124,998 lines at scale 1) and is refused before drawing when larger.\n"
    "It is drawn a line at a time, so memory stays under 200 MB (110 MB for 1,048,576 line feeds).\n"
    "OUT is written beside itself and replaces the file only when complete; it must not be FILE\n"
    "or anything but a regular file.\n";

// Standard output is flushed first so that anything already printed comes before the message. The
// result is the exit code, which lets callers write "return fail(...)".
int fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "zarvik-nfo: %s\n", message.c_str());
    return 1;
}

// Thrown by helpers that have no exit code to return. main catches it and passes the message to
// fail; on the way there, destructors run, so an open Input closes its file.
struct Failure {
    std::string message;
};

// An input: FILE opened, or standard input read whole.
struct Input {
    // Null means that the input came from standard input and is in bytes. Users of Input test this
    // to choose between the two.
    platform::File* file = nullptr;
    std::vector<unsigned char> bytes;
    // The destructor closes the file, so a copy would close it a second time.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    explicit Input(const char* path) {
        if (std::strcmp(path, "-") == 0) {
            // Set before the first read, since text mode on Windows would change line ends and
            // stop at a Ctrl-Z byte.
            platform::setBinaryStandardInput();
            unsigned char chunk[65536];
            // The size is tested before each read, so the vector passes the limit by at most one
            // 65536-byte chunk, and the resize below cuts that off. Longer input is shortened
            // without an error.
            for (std::size_t got;
                 bytes.size() <= standardInputLimit && (got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + got);
            // fread returns 0 both at the end and on an error; only ferror tells them apart.
            if (std::ferror(stdin)) throw Failure{std::string("standard input: ") + std::strerror(errno)};
            bytes.resize(std::min(bytes.size(), standardInputLimit));
            return;
        }
        file = platform::openFile(path);
        if (file == nullptr) throw Failure{std::string(path) + ": " + whyNotOpened(path)};
    }
    ~Input() {
        if (file != nullptr) platform::closeFile(file);
    }
};

// Fills the process-wide document from FILE or standard input, by the reader's rules.
void loadInput(const char* path, ReadingRules rules) {
    // The input lives for this call only: its file is closed on return, and also if loading
    // throws. What remains is the process-wide document, read later through documentLine.
    const Input input(path);
    if (input.file != nullptr)
        loadDocumentFile(input.file, rules);
    else
        loadDocumentBytes(input.bytes.data(), input.bytes.size(), rules);
}

// The options both commands take: the encoding and the tab stops. False when `argv[i]` is not one;
// `i` moves past a value taken.
bool readingOption(int argc, char** argv, int& i, ReadingRules& rules) {
    const std::string option = argv[i];
    if (option == "--utf8" || option == "--cp437") {
        const DocumentEncoding wanted = option == "--utf8" ? DocumentEncoding::Utf8 : DocumentEncoding::Cp437;
        // Detect counts as no choice made yet. Giving the same option twice is therefore accepted,
        // and only the two different ones together are refused.
        if (rules.encoding != DocumentEncoding::Detect && rules.encoding != wanted)
            throw Failure{"options '--utf8' and '--cp437' exclude each other"};
        rules.encoding = wanted;
        return true;
    }
    if (option != "--tabs") return false;
    char* end = nullptr;
    const long tabs = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
    // The missing value is tested first because end is still null in that case. Then "" fails for
    // having no digits, "8x" for the rest after the number, and a number too large for long is
    // capped by strtol and so fails the upper bound.
    if (i + 1 >= argc || end == argv[i + 1] || *end != '\0' || tabs < 1 || tabs > 32)
        throw Failure{"--tabs takes a number of columns from 1 to 32"};
    rules.tabWidth = static_cast<int>(tabs);
    // Moves onto the value only; the caller's own loop step then moves past it.
    ++i;
    return true;
}

// A tab stop every 8 columns unless told: the text is for pasting, the picture for looking at.
constexpr int defaultTabWidth = 8;

// Asked before the input is read: a file OUT replaces only a regular file, never the input.
void checkOutput(const char* out, const char* input) {
    if (std::strcmp(out, "-") == 0) return;
    // Standard input has no path to compare with OUT, so the list of inputs is then given as
    // empty.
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
    platform::Bitmap* bitmap = platform::loadBitmap(resource::atlas);
    platform::BitmapInfo info{};
    // The fields of info are looked at only after the call has filled them in. The loops below
    // rely on positive sizes and on three bytes a pixel.
    if (!platform::getBitmapInfo(bitmap, info) || info.bitsPerPixel != 24 || info.width <= 0 || info.height <= 0) {
        platform::deleteBitmap(bitmap);
        throw Failure{"this program carries no glyph atlas"};
    }
    resgen::Image atlas(info.width, info.height);
    // Bitmap rows are padded to a multiple of four bytes. A width of 3 has 9 bytes of pixels and a
    // stride of 12; a width of 128 has 384 and needs no padding.
    const std::size_t stride = (static_cast<std::size_t>(info.width) * 3 + 3) & ~std::size_t(3);
    for (int y = 0; y < info.height; ++y) {
        const auto* row = static_cast<const unsigned char*>(info.pixels) + stride * y;
        // The bitmap stores blue, green, red and the image takes red first; alpha is set to
        // opaque.
        for (int x = 0; x < info.width; ++x) atlas.at(x, y) = {row[3 * x + 2], row[3 * x + 1], row[3 * x], 255};
    }
    // The pixels belong to the bitmap, so it is deleted only after they have been copied.
    platform::deleteBitmap(bitmap);
    return atlas;
}

// True only when the whole text is one number that fits. errno is cleared first because strtol
// sets it on overflow but does not reset it on success. A sign is accepted, so callers check the
// range themselves.
bool parseLong(const char* text, long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

// Here argv starts after the command name. The cheap checks come first: options and names, then
// OUT, and only then the atlas and the document are loaded. The picture's size is tested before
// the output is begun, so a refused picture leaves an existing OUT as it was.
int png(int argc, char** argv) {
    nfo::RenderOptions options;
    ReadingRules rules;
    rules.tabWidth = defaultTabWidth;
    std::vector<const char*> names;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        // Must be asked first, since it may move i past a value. When it returns false i is
        // unchanged, so hasValue still holds for the branches below.
        if (readingOption(argc, argv, i, rules)) {
            continue;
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
            // strtof also reads "nan" and "inf", and turns a number that is too large into
            // infinity; none of these is a usable time.
            if (end == argv[i] || *end != '\0' || !std::isfinite(options.sceneTime))
                return fail("--time takes seconds, such as 12.5");
        } else if (option == "--lines" && hasValue) {
            const std::string value = argv[++i];
            const std::size_t colon = value.find(':');
            // For "10:5" the first line is 10 and the count 5. Both parts must be complete
            // numbers, so ":5", "10:" and "10:5x" are refused.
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
    loadInput(names[0], rules);
    // The vector holds pointers to the document's lines, so the document is released only after
    // the picture has been written.
    std::vector<const char*> lines(documentLineCount());
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = documentLine(i);
    nfo::BandPainter painter(atlas, lines, options);
    const nfo::Layout& layout = painter.layout();
    // Refused before anything is drawn: the bands bound the memory, this bounds the time and the file.
    if (layout.pixels() > nfo::maxPicturePixels)
        throw Failure{std::string(names[0]) + ": a picture of " + std::to_string(layout.width) + " x " +
                      std::to_string(std::int64_t(layout.bandHeight) * layout.bandCount) +
                      " pixels is more than the 720,000,000 this program draws (--lines draws a part)"};
    // The writer asks for the bands through this callback, so the whole picture need not be in
    // memory at once.
    const auto draw = [&painter](int index, resgen::Image& band) { painter.draw(index, band); };
    const auto writeTo = [&](std::FILE* stream) {
        return nfo::writePngBands(stream, layout.width, layout.bandHeight, static_cast<int>(layout.bandCount), draw);
    };
    if (std::strcmp(names[1], "-") == 0) {
        // In text mode Windows would put a carriage return before each line feed byte and so
        // damage the PNG.
        platform::setBinaryStandardOutput();
        // The flush brings out an error that buffering would otherwise hide until the program
        // ends.
        if (!writeTo(stdout) || std::fflush(stdout) != 0) return fail("cannot write to standard output");
    } else {
        platform::OutputFile* output = platform::beginOutput(names[1], false);
        if (output == nullptr) return fail(std::string(names[1]) + ": cannot write");
        // A failed write goes to abandonOutput and a complete one to finishOutput, so OUT is not
        // replaced by half a picture. The finish can fail as well and is checked for that reason.
        if (!writeTo(platform::outputStream(output))) {
            platform::abandonOutput(output);
            return fail(std::string(names[1]) + ": cannot write");
        }
        if (!platform::finishOutput(output)) return fail(std::string(names[1]) + ": cannot write");
    }
    releaseDocument();
    return 0;
}

// Each line of the input, whole: the viewer's 81-byte reads joined up to their line feed.
int text(int argc, char** argv) {
    ReadingRules rules;
    rules.tabWidth = defaultTabWidth;
    std::vector<const char*> names;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (readingOption(argc, argv, i, rules)) continue;
        if (option.size() > 1 && option[0] == '-')
            return fail("text: unknown option " + option + " (try zarvik-nfo --help)");
        names.push_back(argv[i]);
    }
    if (names.size() != 1 && names.size() != 2)
        return fail("text takes one FILE and maybe OUT (try zarvik-nfo --help)");
    // No OUT and a dash mean the same; only a real file name needs checkOutput.
    const bool toFile = names.size() == 2 && std::strcmp(names[1], "-") != 0;
    if (toFile) checkOutput(names[1], names[0]);
    // Declared before the reader, so it is destroyed after it: the reader is given the open file
    // or a pointer into bytes.
    const Input input(names[0]);
    TextModeReader reader = input.file != nullptr ? TextModeReader(input.file, rules)
                                                  : TextModeReader(input.bytes.data(), input.bytes.size(), rules);
    reader.limitInput(maxDocumentInputBytes);
    std::string out;
    bool lineOpen = false;
    char piece[82];
    // The same bound as the viewer's, counted in its reads, so memory stays as modest.
    for (std::size_t room = maxDocumentLines; room-- > 0 && reader.readLine(piece, sizeof piece);) {
        // Taken from the reader and not from strlen, because a piece may contain zero bytes. The
        // next statement relies on a successful read giving at least one byte.
        const std::size_t length = reader.lastLength();
        // The line feed a line keeps from the file is the end of the output line, not a glyph.
        const bool ended = piece[length - 1] == '\n';
        // A line of 200 plain characters and its line feed arrives as pieces of 81, 81 and 39
        // bytes. Only the last one ends with the line feed, so the three are joined into one
        // output line.
        for (std::size_t i = 0; i < length - (ended ? 1 : 0); ++i) {
            char character[4];
            // A zero byte ends the viewer's line; pasted text keeps what follows it, after a blank.
            // A lone carriage return is drawn blank too, and a blank reads back as what it shows.
            const unsigned char byte = piece[i] == '\0' || piece[i] == '\r' ? ' '
                                                                            : static_cast<unsigned char>(piece[i]);
            // The call fills the buffer and returns how many bytes it used. Arguments are
            // evaluated before append runs, so the buffer is ready when it is copied.
            out.append(character, utf8ForCp437(byte, character));
        }
        lineOpen = !ended;
        if (ended) out += '\n';
    }
    // Closes a last line that had no line feed in the input. Empty input stays empty, as lineOpen
    // is then still false.
    if (lineOpen) out += '\n';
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
    // These point into the strings of arguments, so that vector must stay unchanged while argv is
    // in use. The null at the end keeps the usual argv form.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    char** const argv = pointers.data();
    if (argc < 2) return fail("no command: png or text (try zarvik-nfo --help)");
    const std::string command = argv[1];
    // Help wins wherever it stands, even after an unknown command or among faulty options, because
    // no command has been started yet.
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
        // Command name and program name are dropped, so index 0 is the command's first own
        // argument.
        if (command == "png") return png(argc - 2, argv + 2);
        if (command == "text") return text(argc - 2, argv + 2);
    } catch (const Failure& failure) {
        return fail(failure.message);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    return fail("unknown command '" + command + "' (try zarvik-nfo --help)");
}
