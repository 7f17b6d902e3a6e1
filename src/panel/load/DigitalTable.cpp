/*
 * Compares digital tables by the signal states they stand for, even when one is stored per
 * transition and the other per sample. TableView first checks a table's counts against its handle
 * sizes, and rows are read only through a view found valid. Tables without transitions are
 * compared as one block of bytes; if either has transitions, CompareBySample steps through both.
 * For a comparison with a Boolean the table is first reduced to true, false or neither.
 */
#include "panel/load/DigitalTable.h"

#include <cstring>
#include <limits>

#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"

static const char _rcsid_[] = "";

namespace {

// Above any int32 sample index, so a table on its last row is never the next to advance.
constexpr int64_t kNoNext = std::numeric_limits<int64_t>::max();

int32_t ReadWord(uint8_t const* p) {
    return zb::LoadNative<int32_t>(p);
}

// A table checked against its handles: every count fits the bytes there.
struct TableView {
    bool valid = false;
    int32_t rows = 0;
    int32_t signals = 0;
    uint8_t const* states = nullptr;
    int32_t transitions = 0;
    uint8_t const* indices = nullptr;

    explicit TableView(DigitalTable const* t) {
        if (!t)
            return;
        if (t->data && *t->data) {
            int64_t const size = DSGetHandleSize(t->data);
            if (size < 8)
                return;
            rows = ReadWord(*t->data);
            signals = ReadWord(*t->data + 4);
            // The product is taken in 64 bits, since two large int32 counts would overflow. Data
            // of 2 rows and 3 signals needs 6 state bytes, so a handle of at least 14.
            if (rows < 0 || signals < 0 || int64_t{rows} * signals > size - 8)
                return;
            states = *t->data + 8;
        }
        if (t->transitions && *t->transitions) {
            int64_t const size = DSGetHandleSize(t->transitions);
            if (size < 4)
                return;
            transitions = ReadWord(*t->transitions);
            if (transitions < 0 || int64_t{transitions} * 4 > size - 4)
                return;
            indices = *t->transitions + 4;
        }
        // Each transition has its row.
        valid = transitions == 0 || transitions <= rows;
    }

    bool HasTransitions() const { return transitions > 0; }
    // The sample index of row i.
    int64_t IndexOf(int32_t i) const { return HasTransitions() ? ReadWord(indices + 4 * i) : i; }
    int32_t RowCount() const { return HasTransitions() ? transitions : rows; }
    int64_t First() const { return IndexOf(0); }
    int64_t Last() const { return IndexOf(RowCount() - 1); }
    int64_t NextIndex(int32_t i) const { return i + 1 < RowCount() ? IndexOf(i + 1) : kNoNext; }
    uint8_t const* Row(int32_t i) const { return states + int64_t{i} * signals; }
};

bool RowsEqual(TableView const& a, int32_t i, TableView const& b, int32_t j) {
    // Without signals the rows hold no bytes, and so are equal.
    return a.signals == 0 || std::memcmp(a.Row(i), b.Row(j), static_cast<size_t>(a.signals)) == 0;
}

// Walks both tables sample by sample over the rows that stand for them.
int32_t CompareBySample(TableView const& a, TableView const& b) {
    // Must come first: First and Last read the indices of row 0 and the last row, which an empty
    // table does not have.
    if (a.RowCount() == 0 || b.RowCount() == 0)
        return 1;
    if (a.First() != b.First() || a.Last() != b.Last())
        return 1;
    int32_t i = 0;
    int32_t j = 0;
    for (;;) {
        if (!RowsEqual(a, i, b, j))
            return 1;
        // The later of the two start indices is the first sample both current rows cover.
        int64_t const current = a.IndexOf(i) > b.IndexOf(j) ? a.IndexOf(i) : b.IndexOf(j);
        if (current >= a.Last())
            return 0;
        int64_t const nextA = a.NextIndex(i);
        int64_t const nextB = b.NextIndex(j);
        if (nextA == kNoNext && nextB == kNoNext)
            return 0;
        // The table whose next row starts sooner advances, both on a tie. With a holding rows at 0
        // and 3 and b one row per sample 0 to 3, a's first row is compared with b's rows 0, 1 and
        // 2; then both step to sample 3.
        if (nextA <= nextB)
            ++i;
        if (nextB <= nextA)
            ++j;
    }
}

// 1 true, 0 false, -1 neither.
int32_t TableAsBoolean(DigitalTable const* t) {
    TableView const v(t);
    if (!v.valid || v.rows == 0 || v.signals == 0)
        return -1;
    bool anyTrue = false;
    bool anyFalse = false;
    for (int64_t k = 0; k < int64_t{v.rows} * v.signals; ++k) {
        uint8_t const s = v.states[k];
        if (s == 1 || s == 4)
            anyTrue = true;
        else if (s == 0 || s == 3)
            anyFalse = true;
        else
            return -1;
    }
    // Equal flags here mean that both kinds of state were seen, as at least one state was read.
    return anyTrue == anyFalse ? -1 : anyTrue;
}

int32_t TableAgainstBoolean(void const* table, void const* boolean) {
    if (!table || !boolean)
        return 1;
    int32_t const value = TableAsBoolean(static_cast<DigitalTable const*>(table));
    // A table that is neither true nor false equals no Boolean.
    return value >= 0 && value == (*static_cast<uint8_t const*>(boolean) != 0) ? 0 : 1;
}

}  // namespace

int32_t CmpDigitalTableToDigitalTable(DigitalTable const* a, DigitalTable const* b) {
    TableView const va(a);
    TableView const vb(b);
    if (!va.valid || !vb.valid)
        return 1;
    // Tables without rows are equal even when their signal counts differ.
    if (va.rows == 0 && vb.rows == 0)
        return 0;
    if (va.signals != vb.signals)
        return 1;
    if (va.HasTransitions() || vb.HasTransitions())
        return CompareBySample(va, vb);
    if (va.rows != vb.rows)
        return 1;
    size_t const bytes = static_cast<size_t>(int64_t{va.rows} * va.signals);
    return bytes == 0 || std::memcmp(va.states, vb.states, bytes) == 0 ? 0 : 1;
}

int32_t CmpDigitalTableData(int32_t typeA, void const* a, int32_t typeB, void const* b) {
    if (typeA == kDigitalTableTypeCode && typeB == kDigitalTableTypeCode)
        return CmpDigitalTableToDigitalTable(static_cast<DigitalTable const*>(a), static_cast<DigitalTable const*>(b));
    if (typeA == kDigitalTableTypeCode && typeB == kBooleanTypeCode)
        return TableAgainstBoolean(a, b);
    if (typeA == kBooleanTypeCode && typeB == kDigitalTableTypeCode)
        return TableAgainstBoolean(b, a);
    DebugStream("panel/digitalTable", __LINE__, _rcsid_, kDWarn)
        << "CmpDigitalTableData : type combination not supported!!!";
    return 1;
}
