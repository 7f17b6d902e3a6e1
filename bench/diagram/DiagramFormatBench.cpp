// The diagram's text routines beside their counterparts in the same run:
// FormatDateTimeString of a time stamp under "%c" and "%H:%M:%S%3u" beside
// strftime (and snprintf for the milliseconds) of the same fields, and
// ParseUnitString of ten typical unit texts beside a hash look-up of their
// words. The last benchmark reports the ratios ("x" = engine / reference).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "BenchSupport.h"
#include "TypeTableReady.h"
#include "diagram/format/TimeText.h"
#include "diagram/format/UnitParser.h"
#include "diagram/format/UnitTable.h"
#include "manager/text/StringLStr.h"
#include "manager/time/LocaleInfo.h"
#include "manager/time/TimeManager.h"
#include "typedesc/builtin/TDTable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr short kTimeStamp = 84;
// 2024-01-01 12:34:56.25 UTC, and the same instant for the C library.
constexpr int64_t kEngineSeconds = 3786912000 + 45296;
// Both constants must name one instant: 3786912000 + 45296 - 1704112496 = 2082844800, the seconds
// from 1904-01-01 to 1970-01-01. The 45296 is 12 * 3600 + 34 * 60 + 56, so change the two
// together.
constexpr std::time_t kUnixSeconds = 1704112496;
// Has to agree with the fraction word of the time stamp in FormatNode, or the two millisecond
// texts differ.
constexpr int64_t kMillis = 250;

// The "x10" in the timing names counts these entries.
char const* const kUnitTexts[] = {"km/h", "m/s^2", "kg m s^-2", "degF", "mA h", "N m", "kPa", "uV/m", "Hz", "mi/h"};

// Mean nanoseconds per iteration by name, filled by Run and read by BM_DiagramFormatRatios. A
// function-local static, so it exists before its first use.
std::map<std::string, double>& Timings() {
    static std::map<std::string, double> s_timings;
    return s_timings;
}

// The start-up runs once, on the first call, and its result is kept: a failure is not retried by
// later benchmarks.
bool Ready() {
    static bool const s_ready = [] {
        if (!TypeTableReady())
            return false;
        GetLocaleTimeInfo()->InitLocaleTime();
        InitUnits();
        return true;
    }();
    return s_ready;
}

// Times the whole loop with its own clock, because the ratios need a number that outlives the
// State. The library may call a benchmark several times with growing iteration counts; each call
// overwrites the entry, so the last one stands.
template <typename Op>
void Run(benchmark::State& state, char const* name, Op op) {
    auto const start = Clock::now();
    for (auto _ : state) {
        op();
        benchmark::ClobberMemory();
    }
    double const ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (state.iterations() > 0)
        Timings()[name] = ns / double(state.iterations());
}

// FormatDateTimeString of the time stamp under the format; the last text.
void FormatNode(benchmark::State& state, char const* name, char const* format, std::string* last) {
    if (!Expect(state, Ready(), "the type table or the memory zone did not start"))
        return;
    LStrHandle fmt = nullptr;
    LStrHandle out = nullptr;
    if (!ExpectNoErr(state, LStrFromPtr(&fmt, int32_t(std::strlen(format)), format), "LStrFromPtr"))
        return;
    // The second word is a binary fraction of a second: 0x4000000000000000 is 2^62, and 2^62 /
    // 2^64 = 0.25, which is kMillis.
    ATime128 t{kEngineSeconds, 0x4000000000000000u};
    MgErr err = 0;
    // The same out handle is passed on every iteration; it is null only before the first call.
    Run(state, name, [&] {
        Keep(err, FormatDateTimeString(fmt, kTimeStamp, reinterpret_cast<unsigned char*>(&t), 1, &out));
    });
    // The text is copied out before its handle is disposed of. On an error *last stays empty, so
    // the caller's check of the text fails too.
    if (ExpectNoErr(state, err, "FormatDateTimeString") && Expect(state, out != nullptr, "no text"))
        *last = std::string(reinterpret_cast<char const*>(LStrBuf(*out)), size_t(LHStrLen(out)));
    DSDisposeHandle(reinterpret_cast<UHandle>(fmt));
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
}

void BM_FormatDateTimeString_c(benchmark::State& state) {
    std::string text;
    FormatNode(state, "FormatDateTimeString %c", "%c", &text);
    // The layout of "%c" depends on the locale, so only the year and the minutes are looked for.
    Expect(state, text.find("2024") != std::string::npos && text.find("34") != std::string::npos,
           "the text does not show the time");
}

void BM_strftime_c(benchmark::State& state) {
    char buffer[128];
    size_t n = 0;
    Run(state, "strftime %c", [&] {
        // The split into fields is timed as well, since the engine also starts from a raw time
        // stamp.
        struct tm fields;
        gmtime_r(&kUnixSeconds, &fields);
        Keep(n, std::strftime(buffer, sizeof buffer, "%c", &fields));
    });
    // strftime returns 0 when the text does not fit and leaves the buffer unspecified, so n is
    // tested before the buffer is read.
    Expect(state, n > 0 && std::strstr(buffer, "2024") != nullptr, "strftime did not write the date");
}

void BM_FormatDateTimeString_ms(benchmark::State& state) {
    std::string text;
    FormatNode(state, "FormatDateTimeString %H:%M:%S%3u", "%H:%M:%S%3u", &text);
    Expect(state, text == "12:34:56.250", "the text is not the time with milliseconds");
}

void BM_strftime_ms(benchmark::State& state) {
    char buffer[64];
    int n = 0;
    Run(state, "strftime %H:%M:%S + snprintf", [&] {
        struct tm fields;
        gmtime_r(&kUnixSeconds, &fields);
        // k is 8 for "12:34:56"; snprintf then writes ".250" over the terminator and returns the 4
        // checked below.
        size_t const k = std::strftime(buffer, sizeof buffer, "%H:%M:%S", &fields);
        Keep(n, std::snprintf(buffer + k, sizeof buffer - k, ".%03d", int(kMillis)));
    });
    Expect(state, n == 4 && std::string(buffer) == "12:34:56.250", "strftime did not write the time");
}

void BM_ParseUnitString(benchmark::State& state) {
    if (!Expect(state, Ready(), "the units did not start"))
        return;
    int32_t failures = 0;
    UnitConversion cvt;
    Run(state, "ParseUnitString x10", [&] {
        for (char const* text : kUnitTexts) {
            // A fresh cursor for each text: the parser takes its address and may move it.
            char const* cursor = text;
            // Adds 1 for each text that does not parse, over all iterations, so one failure
            // anywhere fails the check.
            failures += ParseUnitString(&cursor, text + std::strlen(text), &cvt, false, nullptr) != kUnitOK;
        }
        benchmark::DoNotOptimize(cvt);
    });
    Expect(state, failures == 0, "a unit text did not parse");
}

// The least a reader of the texts does: split them into words and look each
// up in a hash table of the symbols.
void BM_UnitWordLookup(benchmark::State& state) {
    std::unordered_map<std::string_view, int32_t> symbols;
    // A null symbol ends the table. The keys are views of the table's own strings, and emplace
    // keeps the first index of a repeated symbol.
    for (int32_t i = 0; gUtable[i].symbol; ++i)
        symbols.emplace(gUtable[i].symbol, i);
    int32_t found = 0;
    Run(state, "word look-up x10", [&] {
        for (char const* text : kUnitTexts) {
            std::string_view rest(text);
            while (!rest.empty()) {
                // "kg m s^-2" gives the words "kg", "m", "s" and "-2". Exponents are looked up too
                // and simply miss, which is why the check asks only for some hit.
                size_t const end = rest.find_first_of(" /^");
                std::string_view const word = rest.substr(0, end);
                found += symbols.count(word) != 0;
                // Without this test for npos, end + 1 would wrap to 0 and the last word would be
                // read forever.
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            }
        }
        benchmark::DoNotOptimize(found);
    });
    Expect(state, found > 0, "no word was found");
}

// Benchmarks run in the order of registration by default, so these come before the ratios that
// read their timings.
BENCHMARK(BM_FormatDateTimeString_c);
BENCHMARK(BM_strftime_c);
BENCHMARK(BM_FormatDateTimeString_ms);
BENCHMARK(BM_strftime_ms);
BENCHMARK(BM_ParseUnitString);
BENCHMARK(BM_UnitWordLookup);

void BM_DiagramFormatRatios(benchmark::State& state) {
    // The library reports an error for a benchmark that returns without running its loop, hence
    // this token body.
    for (auto _ : state)
        benchmark::DoNotOptimize(Timings().size());
    struct Pair {
        char const* engine;
        char const* reference;
    };
    // These names must equal the ones passed to Run, character for character. A pair with a side
    // missing, as when a filter left it out, gets no counter and no error.
    for (Pair const& p : {Pair{"FormatDateTimeString %c", "strftime %c"},
                          Pair{"FormatDateTimeString %H:%M:%S%3u", "strftime %H:%M:%S + snprintf"},
                          Pair{"ParseUnitString x10", "word look-up x10"}}) {
        auto const e = Timings().find(p.engine);
        auto const r = Timings().find(p.reference);
        if (e != Timings().end() && r != Timings().end() && r->second > 0)
            state.counters[std::string(p.engine) + "/" + p.reference] = e->second / r->second;
    }
}

// One iteration is enough: the counters come from stored timings, not from this loop.
BENCHMARK(BM_DiagramFormatRatios)->Iterations(1);

}  // namespace
