// Runs a fuzz target's entry function over files and folders of inputs, without libFuzzer: the
// ordinary test builds (plain and sanitized) replay every kept find through the same code.
//   replay_NAME FILE_OR_FOLDER...
// Fails when no input is found at all, so a moved folder cannot pass silently; a faulty input
// aborts (the target's own checks) or trips a sanitizer, and its name is printed first.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& given) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(given)) {
        for (const auto& entry : std::filesystem::directory_iterator(given))
            if (entry.is_regular_file() && entry.path().filename() != "README.md" &&
                entry.path().filename().string()[0] != '.')
                inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
    } else if (std::filesystem::is_regular_file(given)) {
        inputs.push_back(given);
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& input : inputsIn(argv[i])) {
            std::ifstream in(input, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!in.eof() && in.fail()) {
                std::fprintf(stderr, "replay: cannot read %s\n", input.string().c_str());
                return 1;
            }
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", input.string().c_str(), bytes.size());
            // A copy of its own, so that a read past the end shows under AddressSanitizer.
            std::vector<std::uint8_t> exact(bytes);
            static std::uint8_t none;  // libFuzzer never passes null, even for no bytes
            LLVMFuzzerTestOneInput(exact.empty() ? &none : exact.data(), exact.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    std::fprintf(stderr, "replay: %d inputs, no faults\n", replayed);
    return 0;
}
