/*
 * Combines the statistics blocks of profiled runs and writes them as big-endian bytes. A merge
 * folds one block into another in place. The writer appends to a growing byte vector and builds
 * its wider numbers from the narrower writes, so the output follows the order of the calls.
 */
#include "exec/diag/ProfileStats.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t Weighted(int32_t a, int32_t an, int32_t b, int32_t bn) {
    // The products are taken in 64 bits so that they cannot overflow, and the quotient drops its
    // fraction: an average of 100 over 3 runs and one of 200 over 1 run give 500 / 4 = 125.
    int64_t const n = int64_t{an} + bn;
    return n ? static_cast<int32_t>((int64_t{a} * an + int64_t{b} * bn) / n) : 0;
}

}  // namespace

void MergeProfStats(ProfStats const& a, ProfStats* b, bool memory, ProfMerge how) {
    if (a.runs == 0)
        return;
    // A block without runs may hold zeros, which would win as the shortest time, so the first
    // merge copies.
    if (b->runs == 0) {
        *b = a;
        return;
    }
    for (int i = kProfOwn; i < kProfShortest; ++i)
        AddTime(&b->times[i], a.times[i]);
    if (HRTimeCompare(a.times[kProfShortest], b->times[kProfShortest]) < 0)
        b->times[kProfShortest] = a.times[kProfShortest];
    if (HRTimeCompare(a.times[kProfLongest], b->times[kProfLongest]) > 0)
        b->times[kProfLongest] = a.times[kProfLongest];
    if (memory) {
        for (auto [from, to] : {std::pair{a.bytes, b->bytes}, std::pair{a.counts, b->counts}}) {
            if (how == ProfMerge::kAdditive) {
                for (int i = 0; i < 3; ++i)
                    to[i] += from[i];
            } else {
                to[0] = Weighted(from[0], a.runs, to[0], b->runs);
                to[1] = std::min(from[1], to[1]);
                to[2] = std::max(from[2], to[2]);
            }
        }
    }
    // The old run count weighs b's averages above, so it is raised last.
    b->runs += a.runs;
}

void ProfWriter::U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
}

void ProfWriter::U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
}

void ProfWriter::F64(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<uint32_t>(bits >> 32));
    U32(static_cast<uint32_t>(bits));
}

void ProfWriter::LString(unsigned char const* text, size_t n) {
    U32(static_cast<uint32_t>(n));
    m_bytes.insert(m_bytes.end(), text, text + n);
}

void ProfWriter::PStr(unsigned char const* pstr) {
    // A null string is written as an empty one, a lone zero byte.
    uint8_t const n = pstr ? pstr[0] : 0;
    U8(n);
    if (n)
        m_bytes.insert(m_bytes.end(), pstr + 1, pstr + 1 + n);
}

void ProfWriter::Stats(ProfStats const& s, bool memory) {
    for (_HRTime const& t : s.times)
        F64(HRTimeToSeconds(t));
    if (memory) {
        for (int32_t v : s.bytes)
            U32(static_cast<uint32_t>(v));
        for (int32_t v : s.counts)
            U32(static_cast<uint32_t>(v));
    }
    U32(static_cast<uint32_t>(s.runs));
}
