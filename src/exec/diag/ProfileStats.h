// The profiler's statistics block: the times of a VI's runs, its memory
// growth and its run count, and how two blocks merge.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "manager/report/HRTime.h"

// Indices of the times of a block.
enum ProfTime : int {
    kProfOwn,           // the elements' run clocks
    kProfFurther1,      // the record's three further times
    kProfFurther2,
    kProfFurther3,
    kProfTransfer,      // front-panel and global transfers
    kProfTotal,         // the five above
    kProfCallees,
    kProfTotalWithCallees,
    kProfShortest,      // of one run's total
    kProfLongest,
    kProfTimes
};

struct ProfStats {
    _HRTime times[kProfTimes];
    int32_t bytes[3];  // average, minimum, maximum growth (memory profiling)
    int32_t counts[3];
    int32_t runs;
    int32_t unused;
};
static_assert(sizeof(ProfStats) == 112, "the statistics block");

enum class ProfMerge { kAdditive, kWeighted };

inline void AddTime(_HRTime* to, _HRTime add) {
    HRTimeAdd(*to, add, to);
}

// Merges a into b: nothing when a has no runs; a copy when b has none.
void MergeProfStats(ProfStats const& a, ProfStats* b, bool memory, ProfMerge how);

// Big-endian output of the snapshot.
class ProfWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void F64(double v);
    void LString(unsigned char const* text, size_t n);
    void PStr(unsigned char const* pstr);
    // Ten times as seconds, the six memory figures with memory, the runs.
    void Stats(ProfStats const& s, bool memory);
    std::vector<uint8_t> const& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};
