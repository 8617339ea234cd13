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
// keep their meaning), others the code-page-437 byte whose glyph they are, else '?'.
unsigned char cp437ForCharacter(char32_t codePoint);

// The character a code-page-437 byte shows, as UTF-8 (1 to 3 bytes); returns the length.
int utf8ForCp437(unsigned char byte, char (&out)[4]);
