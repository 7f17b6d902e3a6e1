// Non-recursive quicksort with median-of-three pivots, binary search and the
// small helpers they use.

#include "manager/text/Sort.h"

#include <cstddef>
#include <cstring>

namespace {

// Exchanges byteCount / sizeof(Unit) units; the addresses need no alignment.
template <typename Unit>
inline void ExchangeUnits(void* a, void* b, int32_t byteCount) {
    auto* pa = static_cast<unsigned char*>(a);
    auto* pb = static_cast<unsigned char*>(b);
    // Bytes beyond the last whole unit stay where they are: 10 bytes exchanged as 4-byte units
    // move only the first 8.
    for (int32_t n = byteCount / static_cast<int32_t>(sizeof(Unit)); n > 0; --n) {
        Unit ua;
        Unit ub;
        // Both units are read before either is written, and memcpy avoids unaligned access.
        std::memcpy(&ua, pa, sizeof ua);
        std::memcpy(&ub, pb, sizeof ub);
        std::memcpy(pa, &ub, sizeof ub);
        std::memcpy(pb, &ua, sizeof ua);
        pa += sizeof(Unit);
        pb += sizeof(Unit);
    }
}

enum class ExchangeWidth { kByte, kHalf, kWord };

// Elements are always exchanged whole, in the widest unit that divides them.
ExchangeWidth WidthFor(int32_t eltSize) {
    // The unit must divide the size exactly, or the end of an element would be left behind: 12
    // bytes go as words, 6 as halfwords, 5 as single bytes.
    if (eltSize % 2 != 0)
        return ExchangeWidth::kByte;
    if (eltSize % 4 != 0)
        return ExchangeWidth::kHalf;
    return ExchangeWidth::kWord;
}

template <typename Unit, typename Compare>
class RangeSorter {
public:
    // eltSize is how much of an element is exchanged, stride how far apart elements start; bytes
    // between them are not moved.
    RangeSorter(int32_t eltSize, std::ptrdiff_t stride, Compare compare)
        : m_eltSize(eltSize), m_stride(stride), m_compare(compare) {}

    void Sort(char* lo, char* hi) {
        struct Range {
            char* lo;
            char* hi;
        };
        Range pending[kSortRangeStackSize];
        int top = 0;
        for (;;) {
            std::ptrdiff_t const span = hi - lo;
            // Partition is entered with at least four elements. Two or three are ordered directly
            // below, which ends the splitting.
            if (span > 2 * m_stride) {
                char* const p = Partition(lo, hi);
                // Work on the smaller side and keep the larger one pending: every
                // pending range is at least as large as the one being worked on,
                // which halves with each push, so the stack never fills.
                if (p - lo <= hi - p) {
                    // A side of one element is already sorted and is not stored.
                    if (p + m_stride != hi)
                        pending[top++] = {p + m_stride, hi};
                    // The pivot stays in the range as its last element. The range still shrinks,
                    // because p is at most hi - stride.
                    hi = p;
                } else {
                    if (p - m_stride != lo)
                        pending[top++] = {lo, p - m_stride};
                    lo = p;
                }
                continue;
            }
            if (span == m_stride) {
                if (m_compare(lo, hi) > 0)
                    Exchange(lo, hi);
            } else if (span == 2 * m_stride) {
                MedianOfThree(lo, hi);
            }
            if (top == 0)
                return;
            // The working range is finished, so the most recently stored one is taken next.
            --top;
            lo = pending[top].lo;
            hi = pending[top].hi;
        }
    }

private:
    void Exchange(char* a, char* b) { ExchangeUnits<Unit>(a, b, m_eltSize); }

    // Orders lo, mid and hi among themselves and gives mid.
    char* MedianOfThree(char* lo, char* hi) {
        // Dividing by the stride first keeps mid on the start of an element: six elements span 5
        // strides, so mid is element 2.
        char* const mid = lo + m_stride * (((hi - lo) / m_stride) / 2);
        // The first two comparisons bring the smallest element to lo; the third then settles mid
        // and hi.
        if (m_compare(lo, mid) > 0)
            Exchange(lo, mid);
        if (m_compare(lo, hi) > 0)
            Exchange(lo, hi);
        if (m_compare(mid, hi) > 0)
            Exchange(mid, hi);
        return mid;
    }

    // Puts the pivot in its final place and gives that place, which lies in
    // [lo + stride, hi - stride] whatever the compare routine answers.
    char* Partition(char* lo, char* hi) {
        // The median is parked just before hi. lo and hi are already on their proper sides of it,
        // so the scans need to cover only the elements between them.
        char* const pivot = hi - m_stride;
        char* const median = MedianOfThree(lo, hi);
        if (median != pivot)
            Exchange(median, pivot);
        char* i = lo;
        char* j = pivot;
        for (;;) {
            // i climbs past elements below the pivot and never passes j, so a compare routine with
            // inconsistent answers cannot drive it out of the range.
            i += m_stride;
            if (i != j) {
                if (m_compare(i, pivot) < 0)
                    continue;
                // Both scans stop at elements equal to the pivot, which spreads duplicates over
                // the two sides instead of piling them on one.
                do
                    j -= m_stride;
                while (j != i && m_compare(j, pivot) > 0);
            }
            if (i == j)
                break;
            Exchange(i, j);
        }
        // The scans met at an element not below the pivot, so exchanging the two leaves smaller or
        // equal elements before i and larger or equal ones after it.
        if (i != pivot)
            Exchange(i, pivot);
        return i;
    }

    int32_t m_eltSize;
    std::ptrdiff_t m_stride;
    Compare m_compare;
};

template <typename Compare>
void SortElements(void* base, int32_t count, int32_t eltSize, int32_t stride, Compare compare) {
    // Fewer than two elements or a size or stride that is not positive leaves the array untouched.
    if (count < 2 || eltSize <= 0 || stride <= 0)
        return;
    char* const lo = static_cast<char*>(base);
    // Address of the last element, not the end of the array. The product is formed in ptrdiff_t
    // rather than int32.
    char* const hi = lo + static_cast<std::ptrdiff_t>(count - 1) * stride;
    switch (WidthFor(eltSize)) {
    case ExchangeWidth::kByte:
        RangeSorter<uint8_t, Compare>(eltSize, stride, compare).Sort(lo, hi);
        break;
    case ExchangeWidth::kHalf:
        RangeSorter<uint16_t, Compare>(eltSize, stride, compare).Sort(lo, hi);
        break;
    case ExchangeWidth::kWord:
        RangeSorter<uint32_t, Compare>(eltSize, stride, compare).Sort(lo, hi);
        break;
    }
}

template <typename Compare>
int32_t SearchSorted(void const* base, int32_t count, int32_t eltSize, Compare compare) {
    // An empty array gives -1, the complement of insertion point 0.
    if (count <= 0)
        return -1;
    auto const* elements = static_cast<char const*>(base);
    int32_t lo = 0;
    int32_t hi = count - 1;
    int32_t mid = 0;
    int32_t c = 0;
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        c = compare(elements + static_cast<std::ptrdiff_t>(mid) * eltSize);
        // The first hit is returned, so among equal elements the index may be that of any one of
        // them.
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // The last probe tells the insertion point. In 10, 20, 30 the key 25 probes 1, then 2 with c
    // below 0, and gives ~2 = -3; the key 35 ends with c above 0 and gives ~3 = -4.
    return ~(c < 0 ? mid : mid + 1);
}

}  // namespace

extern "C" {

int32_t Pin(int32_t value, int32_t low, int32_t high) {
    if (high <= low || value < low)
        return low;
    return value < high ? value : high;
}

void ExchgL(void* a, void* b, int32_t byteCount) { ExchangeUnits<uint32_t>(a, b, byteCount); }
void ExchgW(void* a, void* b, int32_t byteCount) { ExchangeUnits<uint16_t>(a, b, byteCount); }
void ExchgB(void* a, void* b, int32_t byteCount) { ExchangeUnits<uint8_t>(a, b, byteCount); }

void QSort(void* base, int32_t count, int32_t eltSize, CompareProcPtr compare) {
    QSort2(base, count, eltSize, eltSize, compare);
}

void QSort2(void* base, int32_t count, int32_t eltSize, int32_t stride, CompareProcPtr compare) {
    SortElements(base, count, eltSize, stride, [compare](void const* a, void const* b) { return compare(a, b); });
}

void QSortWithData(void* base, int32_t count, int32_t eltSize, CompareExProcPtr compare, void* userData) {
    SortElements(base, count, eltSize, eltSize,
                 [compare, userData](void const* a, void const* b) { return compare(a, b, userData); });
}

int32_t BinSearch(void const* base, int32_t count, int32_t eltSize, void const* key, CompareProcPtr compare) {
    // The two-argument routine travels as the user value, and CmpToCmpEx casts it back to the same
    // type before calling it.
    return BinSearchEx(base, count, eltSize, key, CmpToCmpEx, reinterpret_cast<void*>(compare));
}

int32_t BinSearchEx(void const* base, int32_t count, int32_t eltSize, void const* key, CompareExProcPtr compare,
                    void* userData) {
    // The key is passed first, so a negative answer means that it belongs before the element.
    return SearchSorted(base, count, eltSize,
                        [key, compare, userData](void const* elt) { return compare(key, elt, userData); });
}

int32_t CmpToCmpEx(void const* a, void const* b, void* compare) {
    return reinterpret_cast<CompareProcPtr>(compare)(a, b);
}

int32_t RoundToMultiple(int32_t value, int32_t step) {
    if (step == 0)
        return value;
    int64_t const v = value;
    // 64 bits are needed to negate the smallest int32 and to add half a step without overflow.
    int64_t const s = step < 0 ? -static_cast<int64_t>(step) : step;
    // Half a step is added away from zero and the division truncates towards it: with step 4, 6
    // becomes 8 and -6 becomes -8.
    int64_t const moved = v < 0 ? v - s / 2 : v + s / 2;
    int64_t result = moved / s * s;
    // One step back is enough: 2147483647 with step 10 rounds to 2147483650 and becomes
    // 2147483640.
    if (result > INT32_MAX)
        result -= s;
    else if (result < INT32_MIN)
        result += s;
    return static_cast<int32_t>(result);
}

}  // extern "C"

ExchgProcPtr SortExchangeFor(int32_t eltSize) {
    switch (WidthFor(eltSize)) {
    case ExchangeWidth::kByte:
        return ExchgB;
    case ExchangeWidth::kHalf:
        return ExchgW;
    case ExchangeWidth::kWord:
        break;
    }
    return ExchgL;
}
