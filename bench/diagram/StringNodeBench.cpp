// The string nodes beside direct library loops in one run: MatchRegExp of a
// fixed pattern on a 1 MB subject and RegExpReplace replace-all beside
// pcre2_match of a pattern compiled once (the ratio is the node's own
// work: its compile, copies and offsets), and TableToArray of a 1000 x 100
// numeric table beside strtod over the same cells. "ratio" = engine /
// reference, per call in median batches.

#include <benchmark/benchmark.h>

// Must precede the include: pcre2.h maps names such as pcre2_match to their 8-bit versions by this
// width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TypeTableReady.h"
#include "diagram/format/RegExp.h"
#include "diagram/format/Spreadsheet.h"
#include "data/core/ArraySizing.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

constexpr int32_t kTDFloat64 = 10;
constexpr char kPattern[] = "q[0-9]+z";

// Returns null on failure. The caller owns the handle and disposes of it.
LStrHandle Handle(std::string const& s) {
    LStrHandle h = nullptr;
    return LStrFromPtr(&h, int32_t(s.size()), s.data()) ? nullptr : h;
}

// Returns null for a pattern that does not compile; the error code and offset are dropped. There
// is no JIT step, so pcre2_match interprets the pattern. The caller frees the result.
pcre2_code* CompileOnce(char const* pattern) {
    int error = 0;
    PCRE2_SIZE where = 0;
    return pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &error, &where, nullptr);
}

void BM_MatchRegExp_1MB_vs_pcre2(benchmark::State& state) {
    if (!Expect(state, TypeTableReady(), "the memory zone did not start"))
        return;
    std::string subject(1 << 20, 'a');
    // Puts the only match at 1048576 - 6 = 1048570, with one 'a' after it, and keeps the size. No
    // 'q' comes earlier, so a search has to cross nearly the whole subject.
    subject.replace(subject.size() - 6, 5, "q123z");
    LStrHandle const pattern = Handle(kPattern);
    LStrHandle const text = Handle(subject);
    // Room for three int32 words, the dimSize and two elements, cleared before the first call.
    auto result = reinterpret_cast<RegExpOffsetsHandle>(DSNewHClr(3 * sizeof(int32_t)));
    pcre2_code* const code = CompileOnce(kPattern);
    pcre2_match_data* const data = code ? pcre2_match_data_create_from_pattern(code, nullptr) : nullptr;
    // Timing is skipped if any input is missing, but the clean-up below still runs for those that
    // were made.
    if (Expect(state, pattern && text && result && code && data, "the inputs could not be made")) {
        MgErr err = mgNoErr;
        int rc = 0;
        CompareInBatches(
            state, 4, [&] { Keep(err, MatchRegExp(pattern, text, 0, 0, 0, 0, result)); },
            [&] {
                Keep(rc, pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data,
                                     nullptr));
            });
        // A positive rc is a match; pcre2_match returns a negative number for no match or an
        // error. The node's start offset is held against the place where the text was planted.
        if (ExpectNoErr(state, err, "MatchRegExp"))
            Expect(state, rc > 0 && (*result)->dimSize == 2 && (*result)->elt[0] == int32_t(subject.size() - 6),
                   "the match is not where the library finds it");
    }
    // Both pcre2 free functions accept null, so a failed compile needs no branch here.
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    for (void* h : {static_cast<void*>(pattern), static_cast<void*>(text), static_cast<void*>(result)})
        DSDisposeHandle(static_cast<UHandle>(h));
}

void BM_RegExpReplaceAll_vs_pcre2(benchmark::State& state) {
    if (!Expect(state, TypeTableReady(), "the memory zone did not start"))
        return;
    std::string base;
    // 4096 * 8 = 32768 bytes with two matches in each group, 8192 in all. The replacement is as
    // long as the match, so the length stays the same.
    for (int i = 0; i < 4096; ++i)
        base += "foo bar ";
    LStrHandle const pattern = Handle("o");
    LStrHandle const replacement = Handle("0");
    LStrHandle input = nullptr;
    pcre2_code* const code = CompileOnce("o");
    pcre2_match_data* const data = code ? pcre2_match_data_create_from_pattern(code, nullptr) : nullptr;
    if (Expect(state, pattern && replacement && code && data, "the inputs could not be made")) {
        MgErr err = mgNoErr;
        int32_t count = 0;
        std::string out;
        CompareInBatches(
            state, 4,
            [&] {
                // The input is refilled before each call because the node replaces the text in
                // place; a second call on its own result would find no "o". This copy is part of
                // the engine's time.
                if (!LStrFromPtr(&input, int32_t(base.size()), base.data()))
                    Keep(err, RegExpReplace(pattern, replacement, &input, 0, 0, 0, 0, 1, &count, nullptr));
            },
            [&] {
                out.clear();
                PCRE2_SIZE at = 0;
                // Copies the gap before each match, then the replacement, and goes on from the
                // match's end. For "foo", the match at 1..2 appends "f0" and the one at 2..3
                // appends "0" with an empty gap. "o" cannot match an empty string, so at moves
                // forward each time and the loop ends.
                while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(base.data()), base.size(), at, 0, data,
                                   nullptr) > 0) {
                    PCRE2_SIZE const* v = pcre2_get_ovector_pointer(data);
                    out.append(base, at, v[0] - at);
                    out += '0';
                    at = v[1];
                }
                // The tail after the last match, here " bar ".
                out.append(base, at, std::string::npos);
                benchmark::DoNotOptimize(out.data());
            });
        // The lengths are compared first, so memcmp stays within both texts.
        if (ExpectNoErr(state, err, "RegExpReplace"))
            Expect(state, count == 2 * 4096 && LHStrLen(input) == int32_t(out.size()) &&
                              std::memcmp((*input)->str, out.data(), out.size()) == 0,
                   "the replaced text is not the loop's");
    }
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    for (void* h : {static_cast<void*>(pattern), static_cast<void*>(replacement), static_cast<void*>(input)})
        DSDisposeHandle(static_cast<UHandle>(h));
}

void BM_TableToArray_1000x100_vs_strtod(benchmark::State& state) {
    if (!Expect(state, TypeTableReady(), "the type table or the memory zone did not start"))
        return;
    std::string table;
    // Tabs part the cells and a newline ends each row. to_string writes six decimals, which hold
    // these multiples of 0.5 exactly; the last cell is 999 * 0.5 + 99 = 598.5.
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 100; ++c)
            table += std::to_string(r * 0.5 + c) + (c < 99 ? "\t" : "\n");
    DSTM map;
    uint32_t entry = 0;
    // The node learns the result's type from this entry, a two-dimensional Float64 array, through
    // the map and index passed below.
    if (!ExpectNoErr(state, map.AppendEntry(DSTMEntry(TDR(TDRArray(2, GetBuiltInTD(kTDFloat64))), 0), &entry),
                     "AppendEntry"))
        return;
    UHandle array = nullptr;
    std::vector<double> cells(100000);
    MgErr err = mgNoErr;
    CompareInBatches(
        state, 2,
        [&] {
            Keep(err, TableToArray(int32_t(table.size()), reinterpret_cast<unsigned char const*>(table.data()), 2,
                                   reinterpret_cast<unsigned char const*>("%f"), &map, int32_t(entry), &array, 0,
                                   nullptr, 0));
        },
        [&] {
            char const* p = table.c_str();
            for (double& v : cells) {
                char* end = nullptr;
                v = std::strtod(p, &end);
                // strtod stops at the tab or newline, and + 1 steps over it. After the last cell p
                // rests on the string's terminator and is not read again.
                p = end + 1;
            }
            benchmark::DoNotOptimize(cells.data());
        });
    if (ExpectNoErr(state, err, "TableToArray") && Expect(state, array != nullptr, "no array")) {
        auto const* words = reinterpret_cast<int32_t const*>(*array);
        double last = 0;
        // Elements start after the header of two lengths, at the offset ArrayHeaderSize gives;
        // 99999 is the last of 1000 * 100. Exact equality is fair because 598.5 has an exact
        // binary form.
        std::memcpy(&last, *array + ArrayHeaderSize(GetBuiltInTD(kTDFloat64), 2) + 99999 * sizeof(double),
                    sizeof last);
        Expect(state, words[0] == 1000 && words[1] == 100 && last == cells.back(), "the array is not the table's");
    }
    DSDisposeHandle(array);
}

}  // namespace

// Each benchmark times both of its sides itself, so they can run in any order or alone.
BENCHMARK(BM_MatchRegExp_1MB_vs_pcre2);
BENCHMARK(BM_RegExpReplaceAll_vs_pcre2);
BENCHMARK(BM_TableToArray_1000x100_vs_strtod);
