// The Format Into String and Scan From String nodes beside the C library in
// one run: DoStrPrintfNode with "%d", "%.3f" and "%s" (the node's own road)
// and with a format of widths and flags over three values (its walk) beside
// snprintf of the same values, and DoStrScanfNode with "%d %f" beside sscanf
// and strtol/strtod. "ratio" = engine / C library, per call in median batches.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "TypeTableReady.h"
#include "diagram/format/FormatNodes.h"
#include "diagram/format/FormatValueList.h"
#include "diagram/format/ScanNodes.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/dstm/DSTM.h"

namespace {

constexpr int kBatch = 200;
constexpr int32_t kTDInt32 = 3;
constexpr int32_t kTDFloat64 = 10;
constexpr int32_t kTDString = 15;

std::string Text(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt)) : std::string();
}

// A node's values: the type map and the value list over data pointers.
class Values {
public:
    void Add(int32_t td, void* data) {
        uint32_t index = 0;
        m_ok = m_ok && m_map.AppendEntry(DSTMEntry(GetBuiltInTD(td), 0), &index) == mgNoErr;
        m_pairs.push_back(FormatValuePair{index, data});
    }
    FormatValueList* List() {
        size_t const bytes = offsetof(FormatValueList, first) + sizeof(FormatValuePair) * m_pairs.size();
        m_block.assign(bytes / sizeof(uint64_t) + 1, 0);
        auto* list = reinterpret_cast<FormatValueList*>(m_block.data());
        for (size_t i = 0; i < m_pairs.size(); ++i)
            FormatPairs(list)[i] = m_pairs[i];
        return list;
    }
    int32_t Count() const { return int32_t(m_pairs.size()); }
    DSTM const* Map() const { return &m_map; }
    bool Ok() const { return m_ok; }

private:
    DSTM m_map;
    std::vector<FormatValuePair> m_pairs;
    std::vector<uint64_t> m_block;
    bool m_ok = true;
};

// DoStrPrintfNode of the values beside the C writer, which returns the
// length of its text in buffer; both texts must agree.
template <typename CWriter>
void FormatListBeside(benchmark::State& state, char const* format, Values& values, CWriter cWriter) {
    FormatValueList* const list = values.List();
    LStrHandle fmt = nullptr;
    LStrHandle out = nullptr;
    if (!Expect(state, values.Ok(), "the type map") ||
        !ExpectNoErr(state, LStrFromPtr(&fmt, int32_t(std::strlen(format)), format), "LStrFromPtr"))
        return;
    MgErr err = mgNoErr;
    char buffer[128];
    int n = 0;
    CompareInBatches(
        state, kBatch, [&] { Keep(err, DoStrPrintfNode(0, fmt, nullptr, &out, values.Count(), list, values.Map())); },
        [&] { Keep(n, cWriter(buffer, sizeof buffer)); });
    if (ExpectNoErr(state, err, "DoStrPrintfNode"))
        Expect(state, n > 0 && Text(out) == std::string(buffer, size_t(n)), "the node's text is not snprintf's");
    DSDisposeHandle(reinterpret_cast<UHandle>(fmt));
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
}

// DoStrPrintfNode of one value beside snprintf of the same format.
void FormatBeside(benchmark::State& state, char const* format, int32_t td, void* data, char const* cFormat,
                  auto cValue) {
    if (!Expect(state, TypeTableReady(), "the type table or the memory zone did not start"))
        return;
    Values values;
    values.Add(td, data);
    FormatListBeside(state, format, values,
                     [&](char* buffer, size_t size) { return std::snprintf(buffer, size, cFormat, cValue); });
}

void BM_FormatNode_d_vs_snprintf(benchmark::State& state) {
    int32_t value = -1234567;
    FormatBeside(state, "%d", kTDInt32, &value, "%d", value);
}

void BM_FormatNode_3f_vs_snprintf(benchmark::State& state) {
    double value = 3.14159265;
    FormatBeside(state, "%.3f", kTDFloat64, &value, "%.3f", value);
}

void BM_FormatNode_s_vs_snprintf(benchmark::State& state) {
    if (!Expect(state, TypeTableReady(), "the memory zone did not start"))
        return;
    char const* const text = "the quick brown fox";
    LStrHandle value = nullptr;
    if (!ExpectNoErr(state, LStrFromPtr(&value, int32_t(std::strlen(text)), text), "LStrFromPtr"))
        return;
    FormatBeside(state, "%s", kTDString, &value, "%s", text);
    DSDisposeHandle(reinterpret_cast<UHandle>(value));
}

// A format the node's walk takes: widths, flags and three conversions.
void BM_FormatNode_walk_vs_snprintf(benchmark::State& state) {
    if (!Expect(state, TypeTableReady(), "the type table or the memory zone did not start"))
        return;
    double real = 3.14159265;
    int32_t integer = -42;
    char const* const text = "fox";
    LStrHandle string = nullptr;
    if (!ExpectNoErr(state, LStrFromPtr(&string, int32_t(std::strlen(text)), text), "LStrFromPtr"))
        return;
    Values values;
    values.Add(kTDFloat64, &real);
    values.Add(kTDInt32, &integer);
    values.Add(kTDString, &string);
    FormatListBeside(state, "%5.2f|%-8d|%s", values, [&](char* buffer, size_t size) {
        return std::snprintf(buffer, size, "%5.2f|%-8d|%s", real, integer, text);
    });
    DSDisposeHandle(reinterpret_cast<UHandle>(string));
}

constexpr char kScanText[] = "12345 3.25";

// DoStrScanfNode of "%d %f" beside a C reader of the same text.
template <typename Reader>
void ScanBeside(benchmark::State& state, Reader reader) {
    if (!Expect(state, TypeTableReady(), "the type table or the memory zone did not start"))
        return;
    int32_t i = 0;
    double f = 0;
    Values values;
    values.Add(kTDInt32, &i);
    values.Add(kTDFloat64, &f);
    FormatValueList* const list = values.List();
    LStrHandle fmt = nullptr;
    LStrHandle input = nullptr;
    if (!Expect(state, values.Ok(), "the type map") ||
        !ExpectNoErr(state, LStrFromPtr(&fmt, 5, "%d %f"), "LStrFromPtr") ||
        !ExpectNoErr(state, LStrFromPtr(&input, int32_t(std::strlen(kScanText)), kScanText), "LStrFromPtr"))
        return;
    MgErr err = mgNoErr;
    int ci = 0;
    double cf = 0;
    CompareInBatches(
        state, kBatch,
        [&] { Keep(err, DoStrScanfNode(0, fmt, input, nullptr, 0, nullptr, 2, nullptr, list, values.Map())); },
        [&] { reader(&ci, &cf); });
    if (ExpectNoErr(state, err, "DoStrScanfNode")) {
        Expect(state, i == 12345 && f == 3.25, "the node did not read the values");
        Expect(state, ci == 12345 && cf == 3.25, "the C reader did not read the values");
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(fmt));
    DSDisposeHandle(reinterpret_cast<UHandle>(input));
}

void BM_ScanNode_vs_sscanf(benchmark::State& state) {
    ScanBeside(state, [](int* i, double* f) { benchmark::DoNotOptimize(std::sscanf(kScanText, "%d %lf", i, f)); });
}

void BM_ScanNode_vs_strtod(benchmark::State& state) {
    ScanBeside(state, [](int* i, double* f) {
        char* end = nullptr;
        *i = int(std::strtol(kScanText, &end, 10));
        *f = std::strtod(end, &end);
        benchmark::DoNotOptimize(end);
    });
}

BENCHMARK(BM_FormatNode_d_vs_snprintf);
BENCHMARK(BM_FormatNode_3f_vs_snprintf);
BENCHMARK(BM_FormatNode_s_vs_snprintf);
BENCHMARK(BM_FormatNode_walk_vs_snprintf);
BENCHMARK(BM_ScanNode_vs_sscanf);
BENCHMARK(BM_ScanNode_vs_strtod);

}  // namespace
