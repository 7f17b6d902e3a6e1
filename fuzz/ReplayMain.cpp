// Runs a fuzz target's entry over saved inputs without libFuzzer: every file
// named, and every file of every folder named, in name order. A folder that
// does not exist holds no inputs. A broken promise of the target aborts, so
// the run fails with the input it was reading last on the error stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/EmulatorFpscrReads.h"
#include "support/FreshTestHome.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(fs::path const& where) {
    std::error_code err;
    if (fs::is_regular_file(where, err))
        return {where};
    std::vector<fs::path> files;
    if (!fs::is_directory(where, err))
        return files;
    for (fs::directory_entry const& e : fs::directory_iterator(where, err))
        if (e.is_regular_file(err))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool Replay(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "%s\n", file.c_str());
    // An empty input still gets a valid pointer, as libFuzzer gives it.
    uint8_t none = 0;
    ZbFuzzTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    FreshTestHome home(argc, argv);
    InstallEmulatorFpscrReads();
    if (LLVMFuzzerInitialize && LLVMFuzzerInitialize(&argc, &argv) != 0) {
        std::fprintf(stderr, "the target's initialisation failed\n");
        return 1;
    }
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (fs::path const& file : InputsOf(argv[i])) {
            if (!Replay(file))
                return 1;
            ++replayed;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", replayed);
    return 0;
}
