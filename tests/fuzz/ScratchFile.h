// One file in a private folder for the targets whose entry code reads from a path: each input
// is written there whole before the call. The folder goes at exit (run.sh also points TMPDIR
// into its own work folder, so a crash leaves nothing behind either).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// The path, rewritten with these bytes.
const std::string& scratchFile(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzing
