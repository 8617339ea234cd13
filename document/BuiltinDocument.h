// The document shown when no file can be opened: the keys, a greeting and the credits, in
// code-page-437 bytes generated at build time from builtin-document.txt.
#pragma once

#include <cstddef>

inline constexpr std::size_t builtinDocumentLineCount = 125;
extern const char* const builtinDocumentLines[builtinDocumentLineCount];
