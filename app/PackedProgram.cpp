// The payload read back through the platform's view of the program's own file, and written after
// a copy of the image. A packed program packs again from its image alone.
#include "app/PackedProgram.h"
#include "app/PackedPage.h"

#include <iterator>
#include <memory>

#include "document/Document.h"
#include "document/OpenFailure.h"
#include "music/ModuleCheck.h"
#include "platform/File.h"
#include "platform/OutputFile.h"
#include "platform/OwnProgram.h"
#include "scene/ViewState.h"

namespace packed {
namespace {

constexpr scene::MusicCue firstRow{0, 0};

payload::Contents carried;

struct OwnImage {
    std::uint64_t imageSize = 0;                // the program without any payload
    std::optional<payload::Contents> contents;  // its payload, when it has a sound one
};

OwnImage readOwnImage() {
    OwnImage image;
    const std::int64_t size = platform::ownProgramSize();
    if (size <= 0) return image;
    image.imageSize = static_cast<std::uint64_t>(size);
    unsigned char trailer[payload::trailerSize];
    if (size < static_cast<std::int64_t>(payload::trailerSize) ||
        !platform::readOwnProgram(size - static_cast<std::int64_t>(payload::trailerSize), trailer, sizeof trailer))
        return image;
    const auto location = payload::locate(trailer, static_cast<std::uint64_t>(size));
    if (!location) return image;
    std::vector<unsigned char> parts(std::size_t(location->documentSize) + location->songSize);
    if (!platform::readOwnProgram(static_cast<std::int64_t>(location->imageSize), parts.data(), parts.size()))
        return image;
    image.contents = payload::unpack(*location, parts.data());
    // A damaged payload is ignored, and then counts as part of the image.
    if (image.contents) image.imageSize = location->imageSize;
    return image;
}

// A whole file by the document's opening rules (a regular file that can be read), at most
// payload::maximumPart bytes, in place of what `bytes` held; false with a one-line `error` otherwise.
bool readPart(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    bytes.clear();
    std::unique_ptr<platform::File, void (*)(platform::File*)> file(platform::openFile(path.c_str()),
                                                                    platform::closeFile);
    if (!file) {
        error = path + ": " + whyNotOpened(path.c_str());
        return false;
    }
    unsigned char chunk[65536];
    for (;;) {
        const std::int64_t got = platform::readFile(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            error = path + ": cannot be read";
            return false;
        }
        if (got == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > payload::maximumPart) {
            error = path + ": is larger than " + std::to_string(payload::maximumPart >> 20) + " MiB";
            return false;
        }
    }
}

// The program's own file is the last input.
std::string whyNotWritten(const platform::OutputCheck& check, const char* const* inputs) {
    switch (check.refusal) {
        case platform::OutputRefusal::Directory: return "is a directory";
        case platform::OutputRefusal::NotRegularFile: return "not a regular file";
        default:
            return check.input == 2 ? "is this program" : std::string("is the same file as ") + inputs[check.input];
    }
}

}  // namespace

const payload::Contents& contents() { return carried; }

void loadOwnPayload(SceneStart& start) {
    OwnImage image = readOwnImage();
    if (!image.contents) return;
    carried = std::move(*image.contents);
    if (carried.flags & payload::HasDocument) {
        start.document.packed = carried.document.data();
        start.document.packedSize = carried.document.size();
        start.document.packedUtf8 = (carried.flags & payload::DocumentUtf8) != 0;
    }
    if ((carried.flags & payload::HasSong) && (carried.flags & payload::CueAtFirstRow)) start.cue = firstRow;
}

const payload::Contents* packedSong() {
    return (carried.flags & payload::HasSong) && !carried.song.empty() ? &carried : nullptr;
}

Report pack(const Request& request) {
    Report report;
    // Asked first: the new program replaces OUT only when complete, but never one of its sources.
    const std::string self = platform::ownProgramPath();
    // A page is written from its template, which must not be overwritten either.
    const bool page = packedpage::isPagePath(request.out);
    const std::string pageTemplate = page ? packedpage::templatePath() : std::string();
    const char* const inputs[] = {request.document.c_str(), request.song.c_str(), self.c_str(), pageTemplate.c_str()};
    const platform::OutputCheck check = platform::checkOutput(request.out.c_str(), inputs, std::size(inputs));
    if (check.refusal != platform::OutputRefusal::None) {
        report.error = request.out + ": cannot write: " + whyNotWritten(check, inputs);
        return report;
    }
    const OwnImage image = readOwnImage();
    std::vector<unsigned char> program(image.imageSize);
    if (image.imageSize == 0 || !platform::readOwnProgram(0, program.data(), program.size())) {
        report.error = "cannot read this program's own file";
        return report;
    }
    // What is not given stays as the running program has it.
    payload::Contents contents = image.contents.value_or(payload::Contents{});
    if (!request.document.empty()) {
        if (!readPart(request.document, contents.document, report.error)) return report;
        contents.flags = (contents.flags & ~std::uint32_t(payload::DocumentUtf8)) | payload::HasDocument |
                         (request.utf8 ? std::uint32_t(payload::DocumentUtf8) : 0u);
    }
    bool cueMoved = false;
    std::string shortfall;  // a song that loads but ends early: said, not refused
    if (!request.song.empty()) {
        if (!readPart(request.song, contents.song, report.error)) return report;
        const scene::MusicCue cue;  // the show's own
        const ModuleCheck check = xmCheckModule(contents.song.data(), static_cast<std::uint32_t>(contents.song.size()),
                                                cue.songPosition, cue.row);
        if (!check.loads) {
            // In the words zarvik-xm uses for the same module.
            report.error = xm::refusalMessage(check.verdict, request.song);
            return report;
        }
        shortfall = xm::shortfallMessage(check.verdict, request.song);
        cueMoved = !check.reachesCue;
        contents.flags = (contents.flags & ~std::uint32_t(payload::CueAtFirstRow)) | payload::HasSong |
                         (cueMoved ? std::uint32_t(payload::CueAtFirstRow) : 0u);
    }
    const std::vector<unsigned char> tail = payload::build(contents);
    if (page) {
        if (!packedpage::fill(pageTemplate, tail, program, report.error)) return report;
    } else {
        program.insert(program.end(), tail.begin(), tail.end());
    }
    if (!platform::writeWholeFile(request.out.c_str(), program.data(), program.size(), !page)) {
        report.error = request.out + ": cannot write";
        return report;
    }
    report.ok = true;
    report.notice = "wrote " + request.out;
    if (cueMoved)
        report.notice +=
            "; " + request.song + " never reaches position 1, row 15: the document is revealed with its first row";
    if (!shortfall.empty()) report.notice += "; " + shortfall;
    return report;
}

}  // namespace packed
