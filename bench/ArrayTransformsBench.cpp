// Array transforms and string replace beside the standard library: rotating
// 1M Int32 by 1 and by 333,333 beside std::rotate, reversing and transposing
// a 1000 x 1000 Float64 array beside std::reverse and a plain transpose loop,
// and replacing every match in a 1 MB string beside std::string find and
// append into a new string. Each engine run reports "vs_plain" against the
// plain run before it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/arrays/ArrayTransforms.h"
#include "data/arrays/StringReplace.h"

namespace {

constexpr int32_t kInts = 1 << 20;
constexpr int32_t kSide = 1000;
constexpr int32_t kTextBytes = 1 << 20;

// Slot 0 is for a rotation by 1, slot 1 for any other. Two are needed because both plain rotations
// run before the first engine one; a third distance would overwrite slot 1.
double s_rotate[2] = {0, 0};
double s_reverse = 0;
double s_transpose = 0;
double s_replace = 0;

void BM_PlainRotate(benchmark::State& state) {
    std::vector<int32_t> v(kInts);
    std::iota(v.begin(), v.end(), 0);
    auto const k = static_cast<int32_t>(state.range(0));
    s_rotate[k != 1] = NsPerIteration(state, [&] {
        // Taking v.end() - k as the new first element moves the last k to the front, so element 0
        // goes to index k, the direction the check of RotateArray expects.
        std::rotate(v.begin(), v.end() - k, v.end());
        benchmark::DoNotOptimize(v.data());
    });
    ReportVsPlain(state, s_rotate[k != 1], 0, kInts);
}

void BM_RotateArray(benchmark::State& state) {
    EnsureMemoryManager();
    // Filled once and never reset, so the rotations add up over the iterations; the check after
    // the loop counts on that.
    std::vector<int32_t> v(kInts);
    std::iota(v.begin(), v.end(), 0);
    auto const k = static_cast<int32_t>(state.range(0));
    double const nanos = NsPerIteration(state, [&] {
        RotateArray(k, kInts, v.data(), 4);
        benchmark::DoNotOptimize(v.data());
    });
    // Element 0 moved on by k at each call.
    auto const moved = static_cast<int32_t>(static_cast<int64_t>(state.iterations()) * k % kInts);
    // For example, 4 calls with k = 333,333 move the 0 by 1,333,332 places, which wraps to index
    // 284,756. The product is taken in 64 bits, as it can pass the int32_t range.
    Expect(state, v[static_cast<size_t>(moved)] == 0, "RotateArray did not rotate the elements");
    ReportVsPlain(state, nanos, s_rotate[k != 1], kInts);
}

// The values 0, 1, 2... of a side x side array.
std::vector<double> Indices() {
    std::vector<double> v(kSide * kSide);
    std::iota(v.begin(), v.end(), 0.0);
    return v;
}

void BM_PlainReverse(benchmark::State& state) {
    std::vector<double> v = Indices();
    s_reverse = NsPerIteration(state, [&] {
        std::reverse(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    });
    ReportVsPlain(state, s_reverse, 0, kSide * kSide);
}

void BM_ReverseArray(benchmark::State& state) {
    std::vector<double> v = Indices();
    double const nanos = NsPerIteration(state, [&] {
        ReverseArray(kSide * kSide, v.data(), 8);
        benchmark::DoNotOptimize(v.data());
    });
    // Each call undoes the one before, so the front is 999,999 after an odd count of iterations
    // and 0 after an even one.
    Expect(state, v.front() == (state.iterations() % 2 ? kSide * kSide - 1 : 0), "ReverseArray did not reverse");
    ReportVsPlain(state, nanos, s_reverse, kSide * kSide);
}

void BM_PlainTranspose(benchmark::State& state) {
    std::vector<double> v = Indices(), t(v.size());
    s_transpose = NsPerIteration(state, [&] {
        for (int32_t i = 0; i < kSide; ++i)
            for (int32_t j = 0; j < kSide; ++j)
                t[static_cast<size_t>(j) * kSide + i] = v[static_cast<size_t>(i) * kSide + j];
        // Copying back leaves the result in v, as TransposeArray leaves its result in the handle;
        // the copy is part of the plain time.
        std::memcpy(v.data(), t.data(), v.size() * sizeof(double));
        benchmark::DoNotOptimize(v.data());
    });
    ReportVsPlain(state, s_transpose, 0, kSide * kSide);
}

void BM_TransposeArray(benchmark::State& state) {
    EnsureMemoryManager();
    // Two 4-byte dimension sizes, then the Float64 elements from byte 8, which is already a
    // multiple of their size.
    DSHandle h = DSNewHClr(8 + kSide * kSide * 8);
    int32_t const dims[2] = {kSide, kSide};
    std::memcpy(*h, dims, sizeof dims);
    std::vector<double> const values = Indices();
    std::memcpy(*h + 8, values.data(), values.size() * sizeof(double));
    MgErr err = mgNoErr;
    double const nanos = NsPerIteration(state, [&] {
        err = TransposeArray(h, 8);
        benchmark::DoNotOptimize(*h);
    });
    // Element [0][1] is [1][0] after an odd count of transpositions.
    double second;
    // Skips the dimension sizes and element [0][0].
    std::memcpy(&second, *h + 8 + sizeof second, sizeof second);
    // Indices puts 1 at [0][1] and 1,000, which is kSide, at [1][0]; the two trade places with
    // every transposition.
    if (ExpectNoErr(state, err, "TransposeArray"))
        Expect(state, second == (state.iterations() % 2 ? kSide : 1), "TransposeArray did not transpose");
    DSDisposeHandle(h);
    ReportVsPlain(state, nanos, s_transpose, kSide * kSide);
}

std::string Text() {
    // The matches are at 0, 37, 74 and so on, 28,340 in all, so the text begins with a match and
    // ends with 32 bytes that have none.
    std::string s(kTextBytes, 'x');
    for (size_t i = 0; i < s.size(); i += 37)
        s[i] = 'a';
    return s;
}

void BM_PlainReplaceAll(benchmark::State& state) {
    std::string const text = Text();
    s_replace = NsPerIteration(state, [&] {
        // Starts empty with no space reserved, so the string's growth is timed too.
        std::string s;
        size_t from = 0;
        // from is the first byte not yet copied, and it must move past the match before the next
        // find uses it. The match at 0 appends no text, then "bcd"; the one at 37 appends the 36
        // bytes from 1 on.
        for (size_t p = text.find('a'); p != std::string::npos; from = p + 1, p = text.find('a', from))
            s.append(text, from, p - from).append("bcd");
        // The text after the last match, or the whole text if there were none.
        s.append(text, from);
        benchmark::DoNotOptimize(s.data());
    });
    ReportVsPlain(state, s_replace, 0, kTextBytes);
}

void BM_SearchReplaceString(benchmark::State& state) {
    EnsureMemoryManager();
    std::string const text = Text();
    MgErr err = mgNoErr;
    int32_t count = 0, length = 0;
    double const nanos = NsPerIteration(state, [&] {
        // The replacement changes the string in place, so each iteration needs a new one. Its
        // allocation, filling and disposal are all inside the measured time.
        DSHandle s = DSNewHandle(4 + kTextBytes);
        std::memcpy(*s, &kTextBytes, 4);
        std::memcpy(*s + 4, text.data(), text.size());
        int32_t endOff = 0;
        // Takes the address of the handle, so the lines after it go through s again and keep no
        // earlier pointer to the bytes.
        err = SearchReplaceString(&s, "a", 1, "bcd", 3, 0, 1, 0, &count, &endOff);
        benchmark::DoNotOptimize(*s);
        // Read here because the handle is gone by the time the length is checked.
        std::memcpy(&length, *s, 4);
        DSDisposeHandle(s);
    });
    auto const matches = static_cast<int32_t>(std::count(text.begin(), text.end(), 'a'));
    // Each match grows from 1 byte to 3, so the length must be 1,048,576 + 2 * 28,340 = 1,105,256.
    if (ExpectNoErr(state, err, "SearchReplaceString"))
        Expect(state, count == matches && length == kTextBytes + 2 * matches,
               "SearchReplaceString did not replace every match");
    ReportVsPlain(state, nanos, s_replace, kTextBytes);
}

}  // namespace

// The plain and engine rotations must take the same distances, as the engine run finds its plain
// time by distance.
BENCHMARK(BM_PlainRotate)->Arg(1)->Arg(333333)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateArray)->Arg(1)->Arg(333333)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReverse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReverseArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTranspose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransposeArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainReplaceAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchReplaceString)->Unit(benchmark::kMicrosecond);
