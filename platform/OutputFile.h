// Files the tools write, put in place whole: the bytes go to a temporary file in the same folder,
// which takes the name only once it is complete and on the disk. Until then, and after any
// failure, what the name held stays as it was. Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>

namespace platform {

enum class OutputRefusal {
    None,
    SameAsInput,     // the same file as one of the inputs (links followed)
    Directory,       // exists and is a directory
    NotRegularFile,  // exists and is a device, FIFO or socket: never opened
};

struct OutputCheck {
    OutputRefusal refusal = OutputRefusal::None;
    std::size_t input = 0;  // which input, for SameAsInput
};

// Whether `path` may be written, asked before any input is read. Null and empty inputs are skipped.
OutputCheck checkOutput(const char* path, const char* const* inputs, std::size_t inputCount);

class OutputFile;

// A new temporary next to `path` (beside a symbolic link's target, so the link stays); null when
// it cannot be made. It takes the mode of the file it will replace; a new file gets the
// file-creation mask's bits, executable ones too when `program` is set.
OutputFile* beginOutput(const char* path, bool program);
// The temporary as a binary stream; it may seek.
std::FILE* outputStream(OutputFile* output);
// Flushes the stream, puts it on the disk and gives it the name. False, with the temporary gone
// and the name left as it was, when any of that fails. `output` is freed either way.
bool finishOutput(OutputFile* output);
// Removes the temporary and frees `output`; the name stays as it was.
void abandonOutput(OutputFile* output);

// A whole file written that way; false, with the name as it was, when it cannot be.
bool writeWholeFile(const char* path, const void* data, std::size_t size, bool program);

}  // namespace platform
