// Why a path the document reader would not open cannot be read, in a few words for a message.
#pragma once

// "no such file", "is a directory", "not a regular file", "permission denied", "too many levels
// of symbolic links" or, for anything else, "cannot be read".
const char* whyNotOpened(const char* path);
