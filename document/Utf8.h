// UTF-8 documents: each character that code page 437 has becomes its byte and any other "?";
// bytes that form no valid sequence pass through as they are.
#pragma once

#include <cstddef>

inline constexpr unsigned char utf8ByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

// The number of bytes (2 to 4) a sequence with this lead byte takes; 0 for ASCII, a
// continuation byte or a byte that never leads.
int utf8SequenceLength(unsigned char lead);

// The length (1 to 4) of the valid sequence at `bytes`, reading at most `available` bytes, and its
// code point; 0 when the bytes there form none: a bad lead, a missing or wrong continuation, an
// overlong form, a surrogate or a value above U+10FFFF.
int decodeUtf8(const unsigned char* bytes, std::size_t available, char32_t& codePoint);

// The byte a decoded character stands for: ASCII is itself (line feeds, tabs and the zero byte
// keep their meaning), others the code-page-437 byte whose glyph they are, else '?'. The glyphs
// of bytes 9, 10 and 13 (○ ◙ ♪) become the nearest glyph the font draws, never those bytes: the
// font draws them blank, and a tab or line feed made of a character would change the lines.
unsigned char cp437ForCharacter(char32_t codePoint);

// Whether a whole input is UTF-8, fed a byte at a time: valid means every byte belongs to a
// well-formed sequence (no overlong form, surrogate or value above U+10FFFF, none cut at the end).
class Utf8Check {
public:
    void feed(unsigned char byte);
    bool valid() const { return ok && needed == 0; }
    bool failed() const { return !ok; }  // no later byte can make it valid again
    bool multiByte() const { return sawMultiByte; }

private:
    int needed = 0;                         // continuation bytes still to come
    unsigned char low = 0x80, high = 0xBF;  // the range the next continuation byte must be in
    bool ok = true;
    bool sawMultiByte = false;
};

// The character a code-page-437 byte shows, as UTF-8 (1 to 3 bytes); returns the length.
int utf8ForCp437(unsigned char byte, char (&out)[4]);
