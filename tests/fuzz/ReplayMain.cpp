// Replays inputs through a fuzz target once each, in name order, with no random search:
//   fuzz_replay <target> <file or folder>...
// every file named and every file below every folder named (a folder that does not exist holds none). Used by the
// test build, where each target replays its corpus and the inputs that once made it fail; every target is linked
// into this one program, so the build links it once.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz/ReplayTargets.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    const ReplayTarget* target = nullptr;
    for (const ReplayTarget& known : ReplayTargets())
        if (argc > 1 && std::string(argv[1]) == known.name)
            target = &known;
    if (!target) {
        std::fprintf(stderr, "replay: name a target first; the targets are:");
        for (const ReplayTarget& known : ReplayTargets())
            std::fprintf(stderr, " %s", known.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (fs::is_directory(path)) {
            for (const auto& entry : fs::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    inputs.push_back(entry.path());
                }
            }
        } else if (fs::exists(path)) {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A buffer of exactly the input's size, so a read past its end is reported as the fuzzer would.
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        std::printf("replay: %s\n", path.string().c_str());
        std::fflush(stdout);
        target->testOneInput(data.get(), bytes.size());
    }
    std::printf("replay: %zu inputs, no finding\n", inputs.size());
    return 0;
}
