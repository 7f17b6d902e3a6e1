// The entry libFuzzer calls: runs the target's entry and ends the run when one
// input took more processor time than the target's budget, so that an input
// whose cost is out of proportion to its size is kept as a failure. Time is
// the calling thread's own processor time, which other programs running beside
// the fuzzer do not stretch. The budget grows with the input's size by a
// fixed allowance per KiB, so that work in proportion to the bytes passes at
// any length and work that grows faster does not. The first input is not
// timed: it pays for the target's one-time start.
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size);

namespace {

// Milliseconds: ZB_FUZZ_INPUT_MS in the environment, else the target's own
// budget from the build.
long Budget() {
    char const* text = std::getenv("ZB_FUZZ_INPUT_MS");
    long ms = text ? std::strtol(text, nullptr, 10) : 0;
    return ms > 0 ? ms : ZB_FUZZ_INPUT_MS;
}

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    static bool started = false;
    static long const base = Budget();
    long const budget = base + static_cast<long>(size / 1024) * ZB_FUZZ_INPUT_MS_PER_KB;
    double const before = ThreadMs();
    int const result = ZbFuzzTestOneInput(data, size);
    double const spent = ThreadMs() - before;
    if (started && spent > budget) {
        std::fprintf(stderr, "input of %zu bytes took %.0f ms of processor time; the budget is %ld ms\n", size,
                     spent, budget);
        std::abort();
    }
    started = true;
    return result;
}
