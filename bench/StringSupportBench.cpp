// Wildcard matching on patterns that make a backtracking matcher take
// exponential time, and the flat form of a long Pascal-string list.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/format/BinDataWriter.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/StringSupport.h"

namespace {

// n stars and a final byte the text lacks, against 10,000 bytes.
void BM_WildcardManyStars(benchmark::State& state) {
    // An argument of 3 gives "***b". Each star can take any run of the text, so a matcher that
    // tries every split has a number of them that explodes with the stars.
    std::string const pattern = std::string(size_t(state.range(0)), '*') + "b";
    std::string const text(10000, 'a');
    // Starts at a value that is not the expected 0, so the check below passes only if a call
    // stored its refusal.
    int32_t matched = -1;
    for (auto _ : state)
        Keep(matched, WildcardMatch(pattern.data(), text.data(), int32_t(pattern.size()), int32_t(text.size()),
                                    nullptr, 0, 0));
    Expect(state, matched == 0, "WildcardMatch did not refuse the text");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_WildcardManyStars)->Arg(1)->Arg(10)->Arg(30);

void BM_CPStrListUnFlatten(benchmark::State& state) {
    EnsureMemoryManager();
    int32_t const n = int32_t(state.range(0));
    // A length byte of 8 and then eight characters, nine bytes in all.
    unsigned char const member[] = {8, 'm', 'e', 'm', 'b', 'e', 'r', '0', '1'};
    // Sized exactly, as the output buffer writes into this fixed block: a four-byte count and nine
    // bytes per member, so 9,004 bytes for 1,000 members.
    std::vector<uint8_t> flat(sizeof(int32_t) + size_t(n) * sizeof member);
    StaticOutputBuf block(flat.data(), uint32_t(flat.size()));
    BinDataWriter writer(&block, kBigEndianizer);
    writer.WriteI32(n);
    for (int32_t i = 0; i < n; ++i)
        writer.WritePStr(member, 1);
    // The single writes are not checked; the writer is asked once, before anything is timed.
    if (writer.GetError() != mgNoErr) {
        state.SkipWithError("the flat list could not be written");
        return;
    }
    MgErr err = mgNoErr;
    int32_t count = 0;
    for (auto _ : state) {
        MemInputBuf buffer(flat.data(), uint32_t(flat.size()));
        BinDataReader reader(&buffer, kBigEndianizer);
        // The list lives for one iteration, so the time covers building and destroying it, and its
        // count has to be taken before the closing brace.
        CPStrList list;
        Keep(err, list.UnFlatten(&reader));
        count = list.Count();
    }
    if (ExpectNoErr(state, err, "UnFlatten"))
        Expect(state, count == n, "UnFlatten did not read every member");
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_CPStrListUnFlatten)->Arg(1000)->Arg(100000);

}  // namespace
