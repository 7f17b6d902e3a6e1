// A data space: the run-time data of one instance of a VI in one aligned
// block, which begins with the header, then the information record and the
// VI's data at the offsets of its type map. Compiled code is handed the
// block's address; the record's first word is that address, so the record
// serves where a handle to the header is expected.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exec/sched/FakeHandleRecord.h"
#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/dstm/DSTM.h"

class VirtualInstrument;

// The data space cannot change size now (an element of it is queued, holds
// its VI or runs).
inline constexpr MgErr kDataSpaceBusyErr = 1000;

// What a VI's life keeps with a data space beside its header: the
// front-panel update queue (a proxy callee's parallel data spaces share the
// main one's), the first block shared with parallel data spaces and clones,
// the VI's first clone (in the main data space), the panel bytes set
// before the first run and the single-stepping queue.
struct DataSpaceLife {
    void* updateQueue = nullptr;
    UHandle firstBlock = nullptr;
    VirtualInstrument* firstClone = nullptr;
    uint8_t panelFlags = 0;  // 0x1 viFlags 0x8000, 0x2 viFlags 0x40, 0x4 viFlags2 0x1000000
    uint8_t hasPanel = 0;
    uint8_t panelState = 0;  // 0x1 instrState 0x20, 0x2 instrState 0x8000
    uint8_t firstRun = 0;
    uint8_t debugByte = 0;   // viFlags 0x1000
    uint8_t deferredPause = 0;  // a pause to apply once the VI goes idle or is suspended
    uint8_t noCode = 0;         // the loader found no usable code for it
    uint8_t hostWindowOpen = 0; // the development host shows the panel
    ExecQ* ssQ = nullptr;       // the elements stopped by single-stepping (SingleStepQueue.h)
};

class DataSpace {
public:
    // A null map means the VI's own; a size below 1 the map's data size. The
    // block holds every non-void entry's default datum, and the header the
    // map, the VI and the record. Null with the error (1 for a bad
    // alignment, 2 without memory, or that of inflating) and nothing left.
    static DataSpace* CreateDefault(MgErr* err, VirtualInstrument* vi, int32_t alignment, int32_t size, DSTM* map);
    // Frees the data, the block and the record.
    static void Free(DataSpace* ds);

    DSHeader* Header() const { return m_header; }
    uint8_t* Data() const { return reinterpret_cast<uint8_t*>(m_header); }
    int32_t Size() const { return m_block.Size(); }
    int32_t Alignment() const { return m_alignment; }
    DSTM* TypeMap() const { return m_header ? static_cast<DSTM*>(m_header->typeMap) : nullptr; }
    VirtualInstrument* VI() const { return m_header ? static_cast<VirtualInstrument*>(m_header->vi) : nullptr; }
    FakeHandleRecord& Block() { return m_block; }
    DataSpaceLife& Life() { return m_life; }

    // Resizes the block (refused while busy) and follows it: the header
    // pointer, and the header words that held addresses in the old block.
    MgErr ResizeBlock(int32_t size);
    // An element of the data space is linked in a queue, holds its VI or is
    // a context's current element.
    bool Busy() const;

private:
    DataSpace() = default;

    DSHeader* m_header = nullptr;
    FakeHandleRecord m_block{};
    int32_t m_alignment = 0;
    DataSpaceLife m_life;
};

// The record behind a header, null for none.
inline DataSpace* DataSpaceOf(DSHeader const* header) {
    return header ? static_cast<DataSpace*>(header->dataSpace) : nullptr;
}

// Default data for every non-void entry of the map; the first error.
MgErr InflateDataSpace(DataSpace* ds, DSTM const* map);
// Frees the data of every non-void entry up to the first that does not fit
// the block, its handles disposed and their words null; the sum of the
// results.
int32_t DeflateDataSpace(DataSpace* ds);
// Shrinks the data that may be shrunk (map flags 0x1000 and 0x80, entry
// flags 0 and 0x80); the sum of the bytes freed.
int32_t ShrinkDataSpace(DataSpace* ds, int32_t mode);

// The map's data size plus 2048, rounded up to the alignment, when the block
// is smaller than the map: 1000 while the data space is busy.
MgErr GrowDataSpace(DataSpace* ds);
// The map's data size exactly; 1000 while busy.
MgErr ResizeDataSpaceExact(DataSpace* ds);
// Appends the entry to the map and, unless it is void, grows the block and
// gives the datum its default. *index receives the entry's index.
MgErr DataSpaceAddEntry(DataSpace* ds, DSTMEntry const& entry, uint32_t* index);

// The handles and bytes of the data.
void DataSpaceStats(DataSpace* ds, int32_t* handles, int32_t* bytes);

DSInfo* DSInfoPtr(DataSpace* ds);
// Null when the header has no table offset.
DCORecord* DSDCOTable(DataSpace* ds);
// 1 when the VI's context says so, else the header's byte.
int32_t DSPatchingDisabled(DataSpace* ds);
void DSSetPatchingDisabled(DataSpace* ds, uint8_t value);
// The offset lies past the header and the range within the data.
bool DSOffsetInRange(DataSpace const* ds, int32_t offset, int32_t size);
