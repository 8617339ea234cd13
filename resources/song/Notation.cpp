// Parser of the song's notation (see Notation.h); the build stops with a message on any fault.
#include "Notation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace song {
namespace {

// Turns the song's text into grids of pattern cells, one PatternBuilder per pattern. build() walks
// the tracks in channel order and their bars in time order; placeEntry sorts an entry into echo,
// held note or phrase, and placeTone, placeDrum and placeEcho write the cells. The order matters:
// the echo copies cells that the lead track has already filled, and volume_ passes from bar to
// bar. Key offs of open hats wait until the tracks are done. Faults in the text throw through
// fail() with the place they were found.
constexpr std::uint8_t keyOff = 97;
constexpr std::uint8_t drumNote = 49;  // C-4: every drum plays at its own rate
constexpr int echoDelay = 3;           // rows
constexpr std::uint8_t effectPanning = 0x8, effectPortamento = 0x3, effectPortamentoSlide = 0x5;
constexpr std::uint8_t effectExtended = 0xE;

// Runs of spaces count as one separator, so the score may align its columns freely.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Must not return: placeEntry, for one, dereferences its phrase pointer straight after the check
// that calls this.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Effect letters as a tracker shows them: 0-9, A-F, then G.. for types 16 and up.
int effectType(char c) {
    static constexpr const char* letters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* p = std::strchr(letters, c);
    // strchr also finds the terminating zero, so a NUL character has to be ruled out separately.
    // Lower-case letters give -1.
    return c && p ? int(p - letters) : -1;
}

// Gives 1..96, just below keyOff: "C-4" is 4 * 12 + 0 + 1 = 49 and "B-7" is 96. The text must be
// exactly three characters long, which placeEntry relies on to tell a held note from a phrase
// name.
std::optional<std::uint8_t> parseNote(const std::string& head) {
    static constexpr const char* names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (head.size() != 3 || head[2] < '0' || head[2] > '7') return std::nullopt;
    for (int semitone = 0; semitone < 12; ++semitone)
        if (head.compare(0, 2, names + semitone * 2, 2) == 0) return std::uint8_t((head[2] - '0') * 12 + semitone + 1);
    return std::nullopt;
}

struct Token {
    enum Kind { Empty, Note, KeyOff, Cut } kind = Empty;
    std::uint8_t note = 0;
    int volume = -1;  // -1: none given
    int effect = -1;
    std::uint8_t parameter = 0;
};

// Reads a three-character head, then an optional "v" volume, then an optional ":" effect, in that
// order. "E-5:306" gives note 65, effect 3, parameter 6 and volume -1.
Token parseToken(const std::string& word, const std::string& where) {
    Token token;
    const std::string head = word.substr(0, 3);
    if (head == "...")
        token.kind = Token::Empty;
    else if (head == "===")
        token.kind = Token::KeyOff;
    else if (head == "^^^")
        token.kind = Token::Cut;
    else if (auto note = parseNote(head)) {
        token.kind = Token::Note;
        token.note = *note;
    } else
        fail(where, "not a note or rest: \"" + word + "\"");

    // A head that matched has three characters, so the word is at least that long here.
    std::size_t i = 3;
    if (i < word.size() && word[i] == 'v') {
        std::size_t digits = 0;
        int volume = 0;
        for (++i; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i, ++digits)
            volume = volume * 10 + (word[i] - '0');
        if (digits == 0 || volume > 64) fail(where, "volume out of 0..64: \"" + word + "\"");
        token.volume = volume;
    }
    if (i < word.size() && word[i] == ':') {
        // The effect must end the word; this length check also keeps the three reads below inside
        // it.
        if (word.size() != i + 4) fail(where, "effect needs a letter and two hex digits: \"" + word + "\"");
        const int type = effectType(word[i + 1]);
        const int high = hexDigit(word[i + 2]), low = hexDigit(word[i + 3]);
        if (type < 0 || high < 0 || low < 0) fail(where, "bad effect: \"" + word + "\"");
        token.effect = type;
        token.parameter = std::uint8_t(high * 16 + low);
        i += 4;
    }
    if (i != word.size()) fail(where, "unexpected text in \"" + word + "\"");
    return token;
}

// The XM volume column sets volumes with 0x10..0x50, while 0 means an empty column. Volume 0
// therefore becomes 0x10, which silences, and 64 becomes 0x50.
std::uint8_t volumeByte(int volume) { return std::uint8_t(0x10 + volume); }

// Lays out one pattern; `volume` per track carries the "@n" settings from bar to bar.
class PatternBuilder {
public:
    PatternBuilder(const SongText& text, const PatternText& pattern) : text_(text), pattern_(pattern) {
        cells_.cells.resize(std::size_t(rowsPerPattern * trackCount));
    }

    PatternCells build() {
        for (int track = 0; track < trackCount; ++track) {
            const std::vector<std::string> entries = words(pattern_.tracks[track]);
            const std::string where = std::string(pattern_.name) + ", " + text_.tracks[std::size_t(track)].name;
            if (entries.size() != barsPerPattern) fail(where, "needs one entry per bar");
            // Starts again from the track's own volume, so an "@n" reaches neither the next track
            // nor the next pattern.
            volume_ = text_.tracks[std::size_t(track)].volume;
            for (int bar = 0; bar < barsPerPattern; ++bar)
                placeEntry(track, bar, entries[std::size_t(bar)], where + ", bar " + std::to_string(bar + 1));
        }
        // Done last because a key off can fall into the next bar: an "O" on row 14 ends on row 16,
        // which is placed later. A note already on that row wins, as it replaces the ringing hat
        // anyway.
        for (auto [row, track] : pendingKeyOffs_) {
            Cell& cell = cells_.at(row, track);
            if (cell.note == 0) cell.note = keyOff;
        }
        // Moves the grid out, so a builder is good for one build() call.
        return std::move(cells_);
    }

private:
    void placeEntry(int track, int bar, std::string entry, const std::string& where) {
        // The suffix is cut off before the entry is interpreted, so it works on all kinds of
        // entry, and even "-@20" changes the volume for the bars after it.
        if (const std::size_t at = entry.find('@'); at != std::string::npos) {
            const std::string number = entry.substr(at + 1);
            if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || std::stoi(number) > 64)
                fail(where, "volume out of 0..64: \"" + entry + "\"");
            volume_ = std::stoi(number);
            entry.resize(at);
        }
        const TrackStyle& style = text_.tracks[std::size_t(track)];
        const int firstRow = bar * rowsPerBar;
        if (entry == "-") return;
        if (entry == "echo") return placeEcho(track, firstRow);
        // Tested before the phrase names, so a phrase named like a note could not be reached.
        // Suffixes such as "v20" are not accepted here, since parseNote wants the bare note.
        if (parseNote(entry)) return placeTone(track, firstRow, parseToken(entry, where), style.instrument);

        const Phrase* phrase = nullptr;
        // The search does not stop at a match: of two phrases with the same name the later one
        // counts.
        for (const Phrase& p : text_.phrases)
            if (entry == p.name) phrase = &p;
        if (!phrase) fail(where, "no phrase \"" + entry + "\"");
        const std::string phraseWhere = where + " (" + phrase->name + ")";
        const std::uint8_t instrument = phrase->instrument ? phrase->instrument : style.instrument;
        if (style.drums) {
            const std::string steps = phrase->text;
            if (steps.size() != rowsPerBar) fail(phraseWhere, "a drum phrase has one character per row");
            for (int i = 0; i < rowsPerBar; ++i)
                placeDrum(track, firstRow + i, steps[std::size_t(i)], instrument, phraseWhere);
        } else {
            const std::vector<std::string> tokens = words(phrase->text);
            // Fewer tokens than rows are fine and leave the rest of the bar empty, whereas a drum
            // phrase must fill its 16 rows exactly.
            if (tokens.size() > rowsPerBar) fail(phraseWhere, "more tokens than rows");
            for (std::size_t i = 0; i < tokens.size(); ++i)
                placeTone(track, firstRow + int(i), parseToken(tokens[i], phraseWhere), instrument);
        }
    }

    void placeTone(int track, int row, const Token& token, std::uint8_t instrument) {
        Cell& cell = cells_.at(row, track);
        // Under tone portamento the note is just the target of the slide: the cell gets no
        // instrument, default volume or panning, though a volume given in the token still counts.
        const bool portamento = token.effect == effectPortamento || token.effect == effectPortamentoSlide;
        // Stored before setPanning runs, which then sees the effect column as taken.
        if (token.effect >= 0) {
            cell.effect = std::uint8_t(token.effect);
            cell.parameter = token.parameter;
        }
        if (token.volume >= 0) cell.volume = volumeByte(token.volume);
        switch (token.kind) {
            case Token::Empty: break;
            case Token::KeyOff: cell.note = keyOff; break;
            // Overrides a volume given with the same token.
            case Token::Cut: cell.volume = volumeByte(0); break;
            case Token::Note:
                cell.note = token.note;
                if (portamento) break;
                cell.instrument = instrument;
                if (token.volume < 0) cell.volume = volumeByte(volume_);
                setPanning(track, cell);
                break;
        }
    }

    void placeDrum(int track, int row, char step, std::uint8_t instrument, const std::string& where) {
        int percent = 100;
        std::uint8_t retrigger = 0;
        switch (step) {
            case '.': return;
            case 'x': break;
            case 'o': percent = 66; break;
            case 'g': percent = 33; break;
            // Effect E9x strikes again every x ticks. At the song's 6 ticks per row, 3 gives hits
            // on ticks 0 and 3, and 2 gives hits on ticks 0, 2 and 4.
            case 'r': retrigger = 0x93; break;
            case 'R': retrigger = 0x92; break;
            case 'C': instrument = Cymbal; break;
            case 'O':
                instrument = Cymbal;
                percent = 60;
                // A key off beyond the last row is dropped, as the next pattern has its own grid.
                if (row + 2 < rowsPerPattern) pendingKeyOffs_.push_back({row + 2, track});
                break;
            default:
                if (step < '1' || step > '9') fail(where, std::string("unknown drum step '") + step + "'");
                // Integer division: "5" is 500 / 9 = 55 percent, and "9" is the full 100.
                percent = (step - '0') * 100 / 9;
        }
        Cell& cell = cells_.at(row, track);
        cell.note = drumNote;
        cell.instrument = instrument;
        // At track volume 50, "5" gives 27.5, rounded to 28. The floor of 1 keeps a faint hit from
        // rounding down to silence.
        cell.volume = volumeByte(std::max(1, int(std::lround(volume_ * percent / 100.0))));
        if (retrigger) {
            cell.effect = effectExtended;
            cell.parameter = retrigger;
        }
        setPanning(track, cell);
    }

    // The lead of this pattern, `echoDelay` rows late, at this track's volume and panning.
    void placeEcho(int track, int firstRow) {
        for (int row = firstRow; row < firstRow + rowsPerBar; ++row) {
            // The first three rows would need the end of the previous pattern, which is out of
            // reach. Later bars do look back: row 16 copies row 13.
            if (row < echoDelay) continue;
            const Cell& source = cells_.at(row - echoDelay, LeadTrack);
            Cell& cell = cells_.at(row, track);
            cell = source;
            // Drops the lead's panning so that setPanning can enter this track's own.
            if (cell.effect == effectPanning) cell.effect = cell.parameter = 0;
            // Replaces set volumes, including those given with "vNN", by the echo's: 0x42 (50)
            // becomes 0x22 at volume 18. Cuts (0x10) and empty columns stay, so the echo stops
            // where the lead does.
            if (source.volume >= 0x10 && source.volume <= 0x50 && source.volume != volumeByte(0))
                cell.volume = volumeByte(volume_);
            if (cell.instrument) setPanning(track, cell);
        }
    }

    void setPanning(int track, Cell& cell) const {
        const int panning = text_.tracks[std::size_t(track)].panning;
        // Both are tested because effect 0 with a parameter is an arpeggio. A note with an effect
        // of its own goes without panning, since a cell holds one effect.
        if (panning >= 0 && cell.effect == 0 && cell.parameter == 0) {
            cell.effect = effectPanning;
            cell.parameter = std::uint8_t(panning);
        }
    }

    const SongText& text_;
    const PatternText& pattern_;
    PatternCells cells_;
    // Current track's volume, 0..64; applies to notes without their own and scales drum steps.
    int volume_ = 0;
    std::vector<std::pair<int, int>> pendingKeyOffs_;  // row, track
};

}  // namespace

std::vector<PatternCells> composePatterns(const SongText& text) {
    std::vector<PatternCells> out;
    for (const PatternText& pattern : text.patterns) out.push_back(PatternBuilder(text, pattern).build());
    return out;
}

}  // namespace song
