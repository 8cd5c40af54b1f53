// Runs a fuzz target's entry point once on the empty input and once on each seed, as libFuzzer
// starts a run: `<target>_replay FILE_OR_FOLDER...`. The ordinary build replays every target
// this way as a test, so that a target that stops on its seeds fails without a fuzzing build.
// A target's checks end the process (std::abort), which fails the test; so does a seed from
// which the entry point reached nothing of what the target tests (fuzz_reached.h): the seeds
// are inputs the target's code takes, and one that no longer gets there tests nothing. A seed
// named "none-..." is one the code must take nothing from (an unknown command, a number too
// small to hold), and fails the other way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

#include "../fuzz_reached.h"
#include "support/hermetic_environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// The input in a block of its own size, so that a read past its end is a read past a block.
// What the entry point reached of the target's code.
size_t RunOne(const std::vector<char>& bytes) {
    const auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    FuzzReachedCount() = 0;
    LLVMFuzzerTestOneInput(block.get(), bytes.size());
    return FuzzReachedCount();
}

}  // namespace

int main(int argc, char** argv) {
    zarvik::test::MakeEnvironmentHermetic();
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (fs::is_directory(argv[i], ec)) {
            for (const auto& entry : fs::directory_iterator(argv[i], ec))
                if (entry.is_regular_file()) inputs.push_back(fs::absolute(entry.path()));
        } else if (fs::is_regular_file(argv[i], ec)) {
            inputs.push_back(fs::absolute(argv[i]));  // a target may change the working folder
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no seed inputs\n", argc > 0 ? argv[0] : "replay");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    RunOne({});
    size_t wrong = 0;
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s: ", input.filename().c_str());
        const size_t reached = RunOne(bytes);
        const bool none = input.filename().string().starts_with("none-");
        std::fprintf(stderr, "%zu reached%s\n", reached,
                     (reached == 0) == none ? ""
                     : none                 ? ", where it must reach nothing"
                                            : ": nothing of what the target tests");
        if ((reached == 0) != none) ++wrong;
    }
    std::fprintf(stderr, "%zu seed inputs and the empty one ran\n", inputs.size());
    if (wrong > 0) {
        std::fprintf(stderr, "%zu seed input(s) reached other than their names say\n", wrong);
        return 1;
    }
    return 0;
}
