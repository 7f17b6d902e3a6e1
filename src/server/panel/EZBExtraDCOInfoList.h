// For each VI shown by the development host, the chart points already sent:
// a previous-x table with, per chart entry of the VI, int16 DCO index, int16
// count n and n uint32 previous-x values. Guarded by its own mutex; the
// values behind GetPreviousXValues stay valid while the VI's element does.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"
#include "manager/text/GnrcList.h"

class DataSpace;

// One chart entry of a VI: its DCO and its number of display objects.
struct ExtraDCOEntry {
    int16_t dco;
    int16_t n;
};

class EZBExtraDCOInfoList {
public:
    EZBExtraDCOInfoList();
    virtual ~EZBExtraDCOInfoList();
    EZBExtraDCOInfoList(EZBExtraDCOInfoList const&) = delete;
    EZBExtraDCOInfoList& operator=(EZBExtraDCOInfoList const&) = delete;

    // A cleared table for the data space's chart entries: 0, 1 for a bad
    // count, or 2 when it cannot be made.
    virtual MgErr Add(DataSpace* ds, ExtraDCOEntry const* entries, int32_t count);
    virtual int32_t Remove(DataSpace* ds);
    // The n previous-x values of the DCO: 0; 1 with *values null when the
    // DCO has no entry; 1 with *values untouched when the data space has no
    // element or values is null.
    virtual int32_t GetPreviousXValues(DataSpace* ds, int32_t dco, uint32_t** values);
    // Sets value index (0 <= index < n) of the DCO to 0: 0, or 1.
    virtual int32_t ResetPreviousXValue(DataSpace* ds, int32_t dco, int32_t index);

private:
    struct Elt {
        DataSpace* ds;
        int32_t count;
        UHandle table;
    };
    int32_t IndexOf(DataSpace* ds) const;
    // The list's element of the data space, or null.
    Elt const* Find(DataSpace* ds) const;
    // The entry of the DCO in the table: its offset, or -1.
    static int32_t EntryOffset(Elt const& e, int32_t dco, int32_t* n);

    GnrcList m_list;
    ThMutex m_mutex = nullptr;
};
