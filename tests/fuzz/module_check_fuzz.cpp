// Fuzzes the checks a module passes before it is used whole: the module check that --pack runs
// (from memory) and zarvik-xm's loading with its reasons for refusing (from a file). Each must
// agree with the player's own loader from the same kind of source: the check loads what the
// loader loads from memory, and zarvik-xm loads nothing the loader refuses from the file. (The
// two sources differ by rule: a seek past the end of a memory image is ignored, one past the end
// of a file is taken, so the same bytes may load from one and not the other.)
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "music/Internal.h"
#include "music/ModuleCheck.h"
#include "music/Offline.h"
#include "music/Xm.h"
#include "tests/fuzz/ScratchFile.h"
#include "tools/zarvik-xm/Commands.h"

namespace {

int failures;  // zarvik-xm's messages since the last input

void fault(const char* what) {
    std::fprintf(stderr, "module checks: %s\n", what);
    std::abort();
}

}  // namespace

namespace zxm {
// zarvik-xm's notice for a module that loads but ends early, where its loading gives one.
void warn(const char* format, ...);
}  // namespace zxm

namespace {

// Formats a message of zarvik-xm's as it would be printed; an empty one is a fault.
void formatted(const char* kind, const char* format, va_list arguments) {
    char message[1024];
    const int length = std::vsnprintf(message, sizeof message, format, arguments);
    if (length <= 0) fault(kind);
}

}  // namespace

// zarvik-xm's own print to standard error; here each message is formatted and counted.
int zxm::fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatted("an empty message", format, arguments);
    va_end(arguments);
    ++failures;
    return 1;
}

void zxm::warn(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatted("an empty notice", format, arguments);
    va_end(arguments);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Low enough that inputs naming huge samples and patterns stay quick.
    xm::setSongHeapLimit(std::size_t(64) << 20);
    // A bool, or a verdict that converts to one.
    const xm::ModuleVerdict loaded = xm::loadSong(data, static_cast<std::uint32_t>(size), XM_SOURCE_MEMORY);
    const bool loads = loaded.loads();
    xm::unloadSong();
    // The one verdict: the same refusal and the same words, whichever way in.
    const xm::ModuleVerdict checked = xm::checkModule(data, static_cast<std::uint32_t>(size));
    if (checked.refusal != loaded.refusal || std::strcmp(checked.detail, loaded.detail) != 0 ||
        checked.endsAt != loaded.endsAt)
        fault("checkModule and the loader give different verdicts");
    if (!loads && checked.detail[0] == '\0' && loaded.refusal != xm::Refusal::Empty)
        fault("a refusal that does not say what is wrong");

    // The show's cue, and a second one chosen by the input (bytes 38 and 39, which no loader reads).
    const ModuleCheck show = xmCheckModule(data, static_cast<std::uint32_t>(size), 1, 15);
    if (show.loads != loads || show.verdict.refusal != loaded.refusal)
        fault("the module check and the loader disagree");
    if (show.reachesCue && !show.loads) fault("a cue reached in a module that does not load");
    if (size > 39) {
        const ModuleCheck other = xmCheckModule(data, static_cast<std::uint32_t>(size), data[38], data[39]);
        if (other.loads != loads) fault("the module check depends on the cue");
    }

    const std::string& path = fuzzing::scratchFile(data, size);
    const bool fromFile = static_cast<bool>(xm::loadSong(path.c_str(), 0, XM_SOURCE_FILE));
    xm::unloadSong();
    failures = 0;
    const bool tool = zxm::loadSongFile(path.c_str());
    if (tool) xm::unloadSong();
    if (tool != (failures == 0)) fault("zarvik-xm refused a module without saying why, or said why and loaded it");
    if (tool && !fromFile) fault("zarvik-xm loaded a file the loader refuses");
    return 0;
}
