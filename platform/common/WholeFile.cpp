// A whole block of bytes through the output file service, for callers that hold it all.
#include "platform/OutputFile.h"

namespace platform {

bool writeWholeFile(const char* path, const void* data, std::size_t size, bool program) {
    OutputFile* output = beginOutput(path, program);
    if (output == nullptr) return false;
    if (size > 0 && std::fwrite(data, 1, size, outputStream(output)) != size) {
        abandonOutput(output);
        return false;
    }
    return finishOutput(output);
}

}  // namespace platform
