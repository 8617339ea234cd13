// Loads an XM module from the selected source into `song`: header, patterns, instruments and
// samples, the samples widened to 16 bits with their guard values. Everything comes from the
// song heap; a refusal leaves `song` empty, and the verdict says why, naming the field and its
// offset.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formats/LittleEndian.h"
#include "music/Internal.h"

namespace xm {

static_assert(std::endian::native == std::endian::little,
              "instrument records and 16-bit sample data are copied from the file as they stand");

namespace {

// All zero; its data area holds the spare values as well, so a voice may read behind its end.
struct alignas(16) EmptySampleStorage {
    Sample header;
    std::uint8_t data[Sample::allocationSize(0) - sizeof(Sample)];
};
EmptySampleStorage emptySampleStorage{};

constexpr std::int32_t headerBytes = 336;  // up to the end of the order list
constexpr std::int32_t headerSizeOffset = 60;
constexpr std::int32_t patternHeaderBytes = 9;
constexpr std::int32_t instrumentStartBytes = 33;  // size, name, type, sample count, sample header size
constexpr std::int32_t sampleHeaderBytes = 40;
constexpr int maxSamplesPerInstrument = 16;
constexpr int maxRows = 256;
constexpr int emptyPatternRows = 64;
constexpr std::uint32_t maxSampleFrames = std::uint32_t(1) << 22;  // 4,194,304; at or above fails
constexpr std::uint8_t compressedMarker = 0xAD;
constexpr std::int64_t songLengthAt = 64, channelsAt = 68, patternsAt = 70;
constexpr std::int64_t fixedHeaderBytes = 80;      // up to the order list
constexpr char signature[] = "Extended Module: ";  // looked at only to explain a refusal

// The load under way: what it is to read, and its verdict as it forms.
struct Load {
    bool headersOnly = false;
    ModuleVerdict verdict;
    std::int64_t fieldEnd = 0;  // one past the refusing field
    std::int64_t fieldAt = 0;
    const char* field = "";
    bool signed_ = false;
};
Load load;
ModuleVerdict lastVerdict;

// Refuses the module for the `bytes`-byte field at `offset`; `field` names it for a refusal
// that turns out to be the end of the bytes, `format` says what is wrong with it.
bool refuse(Refusal kind, std::int64_t offset, int bytes, const char* field, const char* format, ...) {
    load.verdict.refusal = kind;
    load.fieldAt = offset;
    load.fieldEnd = offset + bytes;
    load.field = field;
    va_list args;
    va_start(args, format);
    std::vsnprintf(load.verdict.detail, sizeof load.verdict.detail, format, args);
    va_end(args);
    return false;
}

// `what` with the number of its pattern or instrument in it, when it has one (index >= 0).
void describePlace(char (&place)[64], const char* what, int index) {
    if (index < 0)
        std::snprintf(place, sizeof place, "%s", what);
    else
        std::snprintf(place, sizeof place, what, index);
}

bool outOfMemory(const char* what, int index) {
    char place[64];
    describePlace(place, what, index);
    return refuse(Refusal::OutOfMemory, sourcePosition(), 0, "", "not enough memory for %s", place);
}

// Remembers, the first time, that the bytes end before `what` at `offset` does, having been read
// up to `reachedTo`.
void noteEnd(std::int64_t reachedTo, const char* what, int index, std::int64_t offset) {
    const std::int64_t end = sourceEnd();
    if (load.verdict.endsAt >= 0 || end < 0 || reachedTo <= end) return;
    char place[64];
    describePlace(place, what, index);
    load.verdict.endsAt = end;
    std::snprintf(load.verdict.endsIn, sizeof load.verdict.endsIn, "%s at offset %" PRId64, place, offset);
}
void noteEnd(const char* what, int index, std::int64_t offset) { noteEnd(sourcePosition(), what, index, offset); }

// A refusal at a field the bytes do not reach, or after the bytes have run out (what is read
// from there is nothing, or misplaced by a seek the source refused), is the end of the module,
// whatever the field then reads as; one of a module without the signature says that it is none.
void explainRefusal() {
    ModuleVerdict& v = load.verdict;
    if (v.refusal != Refusal::Malformed && v.refusal != Refusal::Unsupported) return;
    const std::int64_t end = sourceEnd();
    if (end == 0) {
        v.refusal = Refusal::Empty;
        v.detail[0] = '\0';
    } else if (!load.signed_) {
        v.refusal = Refusal::NotXm;
        std::snprintf(v.detail, sizeof v.detail, "no \"%s\" signature", signature);
    } else if (end >= 0 && load.fieldEnd > end) {
        v.refusal = Refusal::Truncated;
        std::snprintf(v.detail, sizeof v.detail, "it ends at byte %" PRId64 ", %s %s at offset %" PRId64, end,
                      end > load.fieldAt ? "inside" : "before", load.field, load.fieldAt);
    } else if (v.endsAt >= 0) {
        v.refusal = Refusal::Truncated;
        std::snprintf(v.detail, sizeof v.detail, "it ends at byte %" PRId64 ", in %s", v.endsAt, v.endsIn);
    }
}

// The 32-bit arithmetic of the file's fields, wrapped as two's complement on purpose: a
// header size that does not fit makes a seek the source ignores, never a wild position.
std::int32_t wrap32(std::uint32_t v) { return static_cast<std::int32_t>(v); }

void loadTitle(const std::uint8_t* name) {
    int length = 0;
    for (int i = 0; i < 20; ++i)
        if (name[i] >= 0x20 && name[i] <= 0x7F) player.songTitle[length++] = static_cast<char>(name[i]);
    std::memset(player.songTitle + length, 0, sizeof player.songTitle - length);
}

// The sample header's fields as the file has them (lengths in bytes).
struct SampleHeader {
    std::uint32_t length;
    std::uint32_t loopStart;
    std::uint32_t loopLength;
    std::uint8_t volume;
    std::int8_t finetune;
    std::uint8_t type;
    std::uint8_t panning;
    std::int8_t relativeNote;
    std::uint8_t reserved;
};

SampleHeader parseSampleHeader(const std::uint8_t* b) {
    SampleHeader h{};
    h.length = le::read32(b);
    h.loopStart = le::read32(b + 4);
    h.loopLength = le::read32(b + 8);
    h.volume = b[12];
    h.finetune = static_cast<std::int8_t>(b[13]);
    h.type = b[14];
    h.panning = b[15];
    h.relativeNote = static_cast<std::int8_t>(b[16]);
    h.reserved = b[17];
    return h;
}

// Frame counts and the loop normalisation; null, refused, when the sample is too long or memory
// runs out.
Sample* makeSample(const SampleHeader& h, int instrument, std::int64_t headerAt) {
    const bool sixteenBit = (h.type & 0x10) != 0;
    std::uint32_t length = h.length, loopStart = h.loopStart, loopLength = h.loopLength;
    if (sixteenBit) {
        length /= 2;
        loopStart /= 2;
        loopLength /= 2;
    }
    // Loading would fail at this sample's data anyway; failing before allocating it spares
    // asking for gigabytes.
    if (length >= maxSampleFrames) {
        refuse(Refusal::Malformed, headerAt, 4, "a sample length",
               "sample of %u frames at offset %" PRId64 " in instrument %d; below %u wanted", unsigned(length),
               headerAt, instrument, unsigned(maxSampleFrames));
        return nullptr;
    }
    loopStart = std::min(loopStart, length);
    if (std::uint64_t(loopStart) + loopLength > length) loopLength = length - loopStart;
    std::uint8_t loopType = h.type & 3;
    if (loopType == LoopNone || loopLength == 0) {
        loopType = LoopNone;
        loopStart = 0;
        loopLength = length;
    }
    Sample* s = static_cast<Sample*>(songAlloc(Sample::allocationSize(length)));
    if (s == nullptr) {
        outOfMemory("a sample of instrument %d", instrument);
        return nullptr;
    }
    s->length = length;
    s->loopStart = loopStart;
    s->loopLength = loopLength;
    s->volume = h.volume;
    s->finetune = h.finetune;
    s->is16Bit = sixteenBit ? 1 : 0;
    s->panning = h.panning;
    s->relativeNote = h.relativeNote;
    s->compression = h.reserved;
    s->loopType = loopType;
    s->unrolled = nullptr;
    s->unrolledFrames = 0;
    return s;
}

// 16 deltas, then two 4-bit indices per byte, low nibble first, into a running 8-bit value.
void loadCompressedData(Sample& s) {
    std::int16_t* data = s.data();
    std::int8_t table[16] = {};
    readSource(table, sizeof table);
    const std::uint32_t packed = (s.length + 1) / 2;
    // The packed bytes sit at the top of the data area; expanding forwards writes four bytes
    // per byte read and stays behind the read position (4j + 4 <= top + j + 1 for every j).
    std::uint8_t* top = reinterpret_cast<std::uint8_t*>(data + s.length + Sample::spareValues) - packed;
    readSource(top, static_cast<std::int32_t>(packed));
    std::int8_t value = 0;
    for (std::uint32_t j = 0; j < packed; ++j) {
        const std::uint8_t byte = top[j];
        value = static_cast<std::int8_t>(value + table[byte & 15]);
        data[2 * j] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint8_t>(value)) << 8);
        value = static_cast<std::int8_t>(value + table[byte >> 4]);
        data[2 * j + 1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint8_t>(value)) << 8);
    }
}

void loadDeltaData(Sample& s) {
    std::int16_t* data = s.data();
    const std::uint32_t n = s.length;
    if (s.is16Bit) {
        readSource(data, static_cast<std::int32_t>(n * 2));
    } else {
        std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(data);
        readSource(bytes, static_cast<std::int32_t>(n));
        for (std::uint32_t i = n; i-- > 0;) data[i] = static_cast<std::int16_t>(std::uint16_t(bytes[i]) << 8);
    }
    std::uint16_t sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        sum = static_cast<std::uint16_t>(sum + static_cast<std::uint16_t>(data[i]));
        data[i] = static_cast<std::int16_t>(sum);
    }
}

// The bytes of the sample's data in the file.
std::uint32_t dataBytes(const Sample& s) {
    if (s.compression == compressedMarker) return 16 + (s.length + 1) / 2;
    return s.is16Bit ? s.length * 2 : s.length;
}

void setGuard(Sample& s) {
    std::int16_t* data = s.data();
    const std::uint32_t end = s.loopStart + s.loopLength;
    if (s.loopType == LoopPingPong)
        data[end] = data[end - 1];
    else if (s.loopType == LoopForward)
        data[end] = data[s.loopStart];
}

bool loadInstrument(Instrument& ins, int number) {
    const std::int64_t at = sourcePosition();
    std::uint8_t start[instrumentStartBytes] = {};
    readSource(start, instrumentStartBytes);
    const std::uint32_t headerSize = le::read32(start);
    const int sampleCount = start[27];
    const std::uint32_t sampleHeaderSize = le::read32(start + 29);
    std::int32_t bytesRead = instrumentStartBytes;
    // Trackers leave instruments without samples off the end: those read as empty, whole.
    constexpr const char* header = "the header of instrument %d";
    if (sampleCount > 0) {
        noteEnd(header, number, at);
        if (sampleCount > maxSamplesPerInstrument)
            return refuse(Refusal::Malformed, at + 27, 1, "the sample count of an instrument",
                          "instrument %d at offset %" PRId64 " has %d samples; at most %d", number, at, sampleCount,
                          maxSamplesPerInstrument);
        if (sampleHeaderSize > std::uint32_t(sampleHeaderBytes))
            return refuse(Refusal::Malformed, at + 29, 4, "the sample header size of an instrument",
                          "instrument %d at offset %" PRId64 " has sample headers of %u bytes; at most %d", number, at,
                          unsigned(sampleHeaderSize), sampleHeaderBytes);
        readSource(ins.keymap, instrumentFileBytes);
        bytesRead += instrumentFileBytes;
        noteEnd(header, number, at);
        noteEnd(at + std::int64_t(headerSize), header, number, at);
    }
    seekSource(wrap32(headerSize - bytesRead), true);

    ins.fadeout = static_cast<std::uint16_t>(ins.fadeout * 2);
    if (ins.volumePoints < 2) ins.volumeType = 0;
    if (ins.panningPoints < 2) ins.panningType = 0;
    if (sampleCount == 0) return true;

    for (int i = 0; i < sampleCount; ++i) {
        const std::int64_t headerAt = sourcePosition();
        std::uint8_t bytes[sampleHeaderBytes] = {};
        readSource(bytes, static_cast<std::int32_t>(sampleHeaderSize));
        noteEnd("the sample headers of instrument %d", number, headerAt);
        ins.samples[i] = makeSample(parseSampleHeader(bytes), number, headerAt);
        if (ins.samples[i] == nullptr) return false;
    }
    for (int i = 0; i < sampleCount; ++i) {
        const std::int64_t dataAt = sourcePosition();
        Sample& s = *ins.samples[i];
        if (load.headersOnly)
            skipSource(static_cast<std::int32_t>(dataBytes(s)));
        else if (s.compression == compressedMarker)
            loadCompressedData(s);
        else
            loadDeltaData(s);
        noteEnd("the sample data of instrument %d", number, dataAt);
        if (!load.headersOnly) setGuard(s);
    }
    return true;
}

bool loadPattern(Pattern& pattern, int number) {
    const std::int64_t at = sourcePosition();
    std::uint8_t header[patternHeaderBytes] = {};
    readSource(header, patternHeaderBytes);
    pattern.rows = static_cast<std::uint16_t>(le::read16(header + 5));
    pattern.packedSize = static_cast<std::uint16_t>(le::read16(header + 7));
    if (pattern.packedSize == 0) {
        noteEnd("pattern %d", number, at);
        return true;
    }
    if (pattern.rows < 1 || pattern.rows > maxRows)
        return refuse(Refusal::Malformed, at + 5, 2, "the row count of a pattern",
                      "pattern %d at offset %" PRId64 " has %u rows; 1 to %d wanted", number, at,
                      unsigned(pattern.rows), maxRows);

    const std::size_t cellCount = std::size_t(pattern.rows) * song.channelCount;
    pattern.cells = static_cast<Cell*>(songAlloc(cellCount * sizeof(Cell)));
    if (pattern.cells == nullptr) return outOfMemory("pattern %d", number);
    for (std::size_t i = 0; i < cellCount; ++i) {
        Cell& cell = pattern.cells[i];
        std::uint8_t first = 0;
        readSource(&first, 1);
        if (first & 0x80) {
            std::uint8_t* fields = &cell.note;  // note, instrument, volume, effect, parameter
            for (int f = 0; f < 5; ++f)
                if (first & (1 << f)) readSource(fields + f, 1);
        } else {
            cell.note = first;
            readSource(&cell.instrument, 4);
        }
        if (cell.instrument > song.instrumentCount) cell.instrument = 0;
    }
    noteEnd("pattern %d", number, at);
    return true;
}

bool loadBody() {
    std::uint8_t header[headerBytes] = {};
    if (!openSource()) return refuse(Refusal::CannotOpen, 0, 0, "", "the source does not open");
    readSource(header, headerBytes);
    load.signed_ = std::memcmp(header, signature, sizeof signature - 1) == 0;
    // What the loader reads of the header; a header size beyond it only moves the patterns.
    noteEnd(std::max<std::int64_t>(
                fixedHeaderBytes,
                std::min<std::int64_t>(headerBytes, headerSizeOffset + std::int64_t(le::read32(header + 60)))),
            "the header", -1, 0);
    seekSource(wrap32(headerSizeOffset + le::read32(header + 60)), false);

    loadTitle(header + 17);
    song.songLength = static_cast<std::uint16_t>(le::read16(header + 64));
    song.restartPosition = static_cast<std::uint16_t>(le::read16(header + 66));
    const std::uint32_t storedPatterns = le::read16(header + 70);
    song.instrumentCount = header[72];
    song.flags = static_cast<std::uint16_t>(le::read16(header + 74));
    song.defaultTempo = static_cast<std::uint16_t>(le::read16(header + 76));
    song.defaultBpm = static_cast<std::uint16_t>(le::read16(header + 78));
    std::memcpy(song.orders, header + 80, sizeof song.orders);
    if (song.songLength < 1 || song.songLength > 256)
        return refuse(Refusal::Malformed, songLengthAt, 2, "the song length",
                      "song length %u at offset %" PRId64 "; 1 to 256 wanted", unsigned(song.songLength), songLengthAt);
    if (storedPatterns < 1)
        return refuse(Refusal::Malformed, patternsAt, 2, "the pattern count",
                      "pattern count 0 at offset %" PRId64 "; at least 1 wanted", patternsAt);

    const std::uint32_t highest = *std::max_element(song.orders, song.orders + song.songLength);
    song.patternCount = static_cast<std::uint16_t>(std::max(highest + 1, storedPatterns));

    song.channelCount = header[68];
    if (song.channelCount < 1 || song.channelCount > maxChannels)
        return refuse(Refusal::Unsupported, channelsAt, 1, "the channel count", "%u channels",
                      unsigned(song.channelCount));

    // One block: voices, channels, pattern table, instruments.
    const std::size_t voiceBytes = sizeof(Voice) * 2 * song.channelCount;
    const std::size_t channelBytes = sizeof(Channel) * song.channelCount;
    const std::size_t patternBytes = sizeof(Pattern) * song.patternCount;
    const std::size_t instrumentBytes = sizeof(Instrument) * song.instrumentCount;
    auto* block = static_cast<std::uint8_t*>(songAlloc(voiceBytes + channelBytes + patternBytes + instrumentBytes));
    if (block == nullptr) return outOfMemory("the channels, patterns and instruments", -1);
    song.voices = reinterpret_cast<Voice*>(block);
    song.channels = reinterpret_cast<Channel*>(block + voiceBytes);
    song.patterns = reinterpret_cast<Pattern*>(block + voiceBytes + channelBytes);
    song.instruments = reinterpret_cast<Instrument*>(block + voiceBytes + channelBytes + patternBytes);
    for (std::uint32_t c = 0; c < song.channelCount; ++c) {
        song.channels[c].voice = &song.voices[2 * c];
        song.voices[2 * c].stepWhole = 1;
    }

    song.samplesPerTick = song.defaultBpm != 0 ? 120000u / song.defaultBpm : 120000u;
    song.globalVolume = 64;
    song.speed = song.defaultTempo;

    for (std::uint32_t p = 0; p < storedPatterns; ++p)
        if (!loadPattern(song.patterns[p], int(p))) return false;
    for (std::uint32_t p = storedPatterns; p < song.patternCount; ++p) {
        Pattern& pattern = song.patterns[p];
        pattern.rows = emptyPatternRows;
        pattern.cells = static_cast<Cell*>(songAlloc(sizeof(Cell) * emptyPatternRows * song.channelCount));
        if (pattern.cells == nullptr) return outOfMemory("the empty pattern %d", int(p));
    }

    song.framesLeftInTick = 0;
    song.tick = 0;
    song.patternDelay = 0;
    song.nextSongPosition = 0;
    song.nextRow = 0;

    for (std::uint32_t i = 0; i < song.instrumentCount; ++i)
        if (!loadInstrument(song.instruments[i], int(i) + 1)) return false;
    return true;
}

}  // namespace

Sample& emptySample = emptySampleStorage.header;

bool loadModule(ModuleVerdict* verdict, bool headersOnly) {
    song = Song{};
    load = Load{};
    load.headersOnly = headersOnly;
    const bool loaded = loadBody();
    // After everything else, so that the copies never take room a part of the song needed.
    if (loaded && !headersOnly) unrollShortLoops();
    if (!loaded) {
        song = Song{};
        explainRefusal();
        load.verdict.endsAt = -1;
        load.verdict.endsIn[0] = '\0';
    }
    lastVerdict = load.verdict;
    if (verdict != nullptr) *verdict = load.verdict;
    return loaded;
}

const ModuleVerdict& lastLoadVerdict() { return lastVerdict; }

}  // namespace xm
