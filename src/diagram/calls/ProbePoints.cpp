/*
 * Keeps the list of probes hooked to a data space and reads the values at its probe points. A
 * hooked probe sits on a singly linked list headed in the data space header, and its node carries
 * a flag while some probe watches it. After-probe copies live in one block, found through a table
 * of offsets indexed by point. EnableVIAfterProbes must build both before SaveAfterProbeValue can
 * fill a slot, and GetAfterProbeData answers only for slots that were filled.
 */
#include <cstring>

#include "data/core/CopyData.h"
#include "data/core/StringCopy.h"
#include "diagram/calls/ProbeServices.h"
#include "exec/code/VIRunSteps.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/string/TDStringHandles.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "diagram/ProbePoints";
// Top bit of an offset entry: the slot holds a saved value. The low 31 bits are the slot's offset
// in the block, so 0x80000010 means saved, at byte 16.
constexpr uint32_t kSaved = 0x80000000u;

bool ValidHeader(DSHeader const* ds) {
    return ds && ds->verifier == kDataSpaceTag;
}

// Returns a reference, so that assigning to the result changes the head in the header itself.
VirtualInstrument*& ListHead(DSHeader* ds) {
    return reinterpret_cast<VirtualInstrument*&>(ds->probeList);
}

// Sets or clears a flag of the third byte of every node in [first, last].
void SetNodeFlag(DSHeader* ds, int64_t first, int64_t last, uint8_t flag, bool set) {
    // The flag lands in bits 8 to 15 of the entry: 0x02 becomes mask 0x200. The other bits of the
    // entry stay as they are.
    uint32_t const mask = uint32_t{flag} << 8;
    for (int64_t i = first; i <= last; ++i)
        if (uint32_t* const entry = TableAEntry(ds, i))
            *entry = set ? *entry | mask : *entry & ~mask;
}

// A standard VI counts as a probe only while it is hooked; with no probed data space it is an
// ordinary VI.
bool IsCustomProbe(VirtualInstrument const* vi) {
    return vi->GetVIType() == VirtualInstrument::kStandardVI && vi->GetProbedDS();
}

// Entry 0 is never a point: valid indexes run from 1 to tableDCount - 1, which is why the loops
// over points start at 1.
ProbePointEntry const* PointAt(DSHeader const* ds, int32_t index) {
    if (!ds->tableD || index <= 0 || index >= ds->tableDCount)
        return nullptr;
    return static_cast<ProbePointEntry const*>(ds->tableD) + index;
}

DSTMEntry const* TypeEntry(DSHeader const* ds, int32_t type) {
    DSTM const* const map = static_cast<DSTM const*>(ds->typeMap);
    if (!map || type < 0 || static_cast<uint32_t>(type) >= map->GetNumEntries())
        return nullptr;
    DSTMEntry const& e = map->GetEntry(static_cast<uint32_t>(type));
    return e.GetTD().IsEmpty() ? nullptr : &e;
}

// The type of a point's saved value: the full string of a substring, the
// full array of a subarray.
TDR SavedType(DSTMEntry const& e) {
    return GetProbeConvertTD(e.GetTD(), true);
}

int32_t* Offsets(DSHeader* ds) {
    return static_cast<int32_t*>(ds->afterProbes);
}

uint8_t* AfterBlock(DSHeader* ds) {
    auto const h = static_cast<UHandle>(ds->afterProbeData);
    return h ? *h : nullptr;
}

// Deflates the slots while the offsets and the block still exist, then frees both and clears the
// header's fields and the node flags. Without offsets it returns at once, so a second call does
// nothing.
void DisposeFieldsLocked(DSHeader* ds) {
    int32_t* const offsets = Offsets(ds);
    uint8_t* const block = AfterBlock(ds);
    if (!offsets)
        return;
    // A block comes only after every offset was laid out.
    for (int32_t i = 1; block && i < ds->tableDCount; ++i) {
        ProbePointEntry const* const point = PointAt(ds, i);
        // The mask drops the saved bit. Slots never saved are deflated too, since EnableLocked
        // gave them default data.
        if (DSTMEntry const* const e = point ? TypeEntry(ds, point->type) : nullptr)
            SavedType(*e).DeflateData(block + (offsets[i] & 0x7FFFFFFF), 0);
    }
    DSDisposePtr(reinterpret_cast<UPtr>(offsets));
    DSDisposeHandle(static_cast<UHandle>(ds->afterProbeData));
    ds->afterProbes = nullptr;
    ds->afterProbeData = nullptr;
    SetNodeFlag(ds, 1, int64_t{ds->tableACount} - 1, kNodeAfterProbes, false);
}

// Works in two passes: the first lays out a slot for each point, the second fills the slots with
// default data. An error return can leave the offsets, or the offsets and the block, in the
// header; EnableVIAfterProbes then disposes them.
MgErr EnableLocked(DSHeader* ds) {
    DisposeFieldsLocked(ds);
    int32_t const n = ds->tableDCount;
    if (n < 0)
        return mgArgErr;
    // At least one entry is requested even when the table has no points, and entry 0 stays unused.
    // The cleared entries start without the saved bit.
    auto* const offsets = reinterpret_cast<int32_t*>(DSNewPClr(static_cast<uint32_t>(n > 0 ? n : 1) * 4));
    if (!offsets) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Could not allocate After Probes offset ... out of memory";
        return mFullErr;
    }
    ds->afterProbes = offsets;
    int64_t total = 0;
    for (int32_t i = 1; i < n; ++i) {
        ProbePointEntry const* const point = PointAt(ds, i);
        DSTMEntry const* const e = point ? TypeEntry(ds, point->type) : nullptr;
        // Checked before each slot is placed, so that offsets stay far below bit 31, which marks a
        // saved value. The 64-bit total leaves room for adding the last size.
        if (!e || total > 0x3FFFFFFF)
            return mgArgErr;
        TDR const saved = SavedType(*e);
        int32_t const size = saved.DataSizeCore(0);
        if (size < 0)
            return mgArgErr;
        // Each slot is aligned for its own type. A 1-byte value followed by an 8-byte one that
        // needs 8-byte alignment gives offsets 0 and 8 and a total of 16.
        total = saved.AlignDatumCore(static_cast<int32_t>(total), 0);
        offsets[i] = static_cast<int32_t>(total);
        total += size;
    }
    // The block starts as zeros, so if the loop below fails midway, the slots it did not reach
    // hold zeros when DisposeFieldsLocked goes over them.
    UHandle const block = DSNewHClr(static_cast<uint32_t>(total));
    if (!block)
        return mFullErr;
    ds->afterProbeData = block;
    // The first pass has checked each point and its type, so the lookups are not tested for null
    // again.
    for (int32_t i = 1; i < n; ++i)
        if (MgErr const err = SavedType(*TypeEntry(ds, PointAt(ds, i)->type)).InflateDefData(*block + offsets[i], 0))
            return err;
    SetNodeFlag(ds, 1, int64_t{ds->tableACount} - 1, kNodeAfterProbes, true);
    return mgNoErr;
}

}  // namespace

MgErr HookProbe(VirtualInstrument* probe, DSHeader* ds, int32_t index, int32_t word) {
    // A VI has one next link and one target, so it can be on one list at a time; one hooked
    // already is refused.
    if (!probe || !ValidHeader(ds) || probe->GetProbedDS() || !ds->tableA || index <= 0 || index >= ds->tableACount)
        return mgArgErr;
    DSRightsHold rights(ds);
    probe->SetProbeTarget(ds, index);
    probe->SetProbeWord(word);
    // The old head is linked behind the new probe before the head changes; the other order would
    // lose the rest of the list.
    probe->SetNextProbe(ListHead(ds));
    ListHead(ds) = probe;
    // Only a custom probe gets the probe record and purge setting 0. UnhookProbeVI reverses both.
    if (probe->GetVIType() == VirtualInstrument::kStandardVI) {
        probe->SetProbeRec(ds);
        SetPurgeability(probe, 0);
    }
    auto const* const vi = static_cast<VirtualInstrument const*>(ds->vi);
    // With the no-flags bit set in the probed VI, the probe is on the list but its node is left
    // unmarked.
    if (!vi || !(vi->GetVIInstrState() & kInstrNoProbeFlags))
        SetNodeFlag(ds, index, index, kNodeProbeHooked, true);
    return mgNoErr;
}

// Takes the probe off the list under the rights of the data space, then resets a custom probe and
// clears its target. A VI that is no probe, or not hooked, is left unchanged.
void UnhookProbeVI(VirtualInstrument* probe) {
    if (!probe)
        return;
    int16_t const type = probe->GetVIType();
    if (type != VirtualInstrument::kProbeVI && !IsCustomProbe(probe)) {
        if (type != VirtualInstrument::kStandardVI && type != VirtualInstrument::kSubSystemVI &&
            type != VirtualInstrument::kFacadeVI && type != 13)
            DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "unexpected VI type in UnHookProbe";
        return;
    }
    DSHeader* const ds = probe->GetProbedDS();
    if (!ds)
        return;
    if (!ValidHeader(ds)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "bad DS handle in UnhookProbe";
        return;
    }
    int32_t const index = probe->GetProbeSignal();
    {
        // The rights cover only the change to the list, node flag and probe record. They are given
        // up before the reset below.
        DSRightsHold rights(ds);
        VirtualInstrument* prev = nullptr;
        VirtualInstrument* at = ListHead(ds);
        while (at && at != probe) {
            prev = at;
            at = at->NextProbe();
        }
        // A probe not found on the list leaves the list alone, but its link, record and target are
        // still cleared.
        if (at) {
            if (prev)
                prev->SetNextProbe(probe->NextProbe());
            else
                ListHead(ds) = probe->NextProbe();
        }
        probe->SetNextProbe(nullptr);
        // Looked up after the unlinking, so the probe does not count itself. With two probes at
        // index 5, unhooking one keeps the node flag and unhooking the second clears it.
        bool shared = false;
        for (VirtualInstrument* p = ListHead(ds); p && !shared; p = p->NextProbe())
            shared = p->GetProbeSignal() == index;
        if (!shared)
            SetNodeFlag(ds, index, index, kNodeProbeHooked, false);
        if (type == VirtualInstrument::kStandardVI) {
            probe->SetProbeRec(nullptr);
            SetPurgeability(probe, 1);
        }
    }
    if (type == VirtualInstrument::kStandardVI)
        if (DataSpace* const own = probe->GetDataBlock()) {
            ExecResetVI(own, 1);
            // Size 0 puts the terminals back at the start of the values, without the element
            // offset that size 4 adds for a run.
            SetProbeVIParamTable(own->Header(), 0);
        }
    probe->SetProbeTarget(nullptr, 0);
}

void UnhookAllProbes(DSHeader* ds) {
    if (!ValidHeader(ds) || !ds->vi)
        return;
    // Works on the head until the list is empty. Each pass must remove the head, since
    // UnhookProbeVI returns early for some VI types.
    while (VirtualInstrument* const probe = ListHead(ds)) {
        UnhookProbeVI(probe);
        if (ListHead(ds) == probe) {
            // Not one that unhooks: taken off so that the walk ends.
            ListHead(ds) = probe->NextProbe();
            probe->SetNextProbe(nullptr);
            probe->SetProbeTarget(nullptr, 0);
        }
    }
}

bool ProbeHookedOn(DSHeader const* ds) {
    return ValidHeader(ds) && ds->probeList;
}

void* GetProbePointData(int32_t index, DSHeader* ds, TDR* type) {
    ProbePointEntry const* const point = ValidHeader(ds) ? PointAt(ds, index) : nullptr;
    if (!point || !point->location)
        return nullptr;
    DSTMEntry const* const e = TypeEntry(ds, point->type);
    if (!e)
        return nullptr;
    // The location packs an offset from the header with flag bits. With the indirect flag the
    // place there holds a pointer to the value, not the value.
    uint32_t const offset = static_cast<uint32_t>(point->location) & kProbePointOffsetMask;
    uint8_t* const at = reinterpret_cast<uint8_t*>(ds) + offset;
    void* value = at;
    if (point->location & kProbePointIndirect)
        std::memcpy(&value, at, sizeof value);
    if (type)
        *type = e->GetTD();
    // A null pointer stored at an indirect point is returned as null, though the type has been set
    // by then.
    return value;
}

void* GetAfterProbeData(int32_t index, DSHeader* ds, TDR* type) {
    ProbePointEntry const* const point = ValidHeader(ds) ? PointAt(ds, index) : nullptr;
    DSTMEntry const* const e = point ? TypeEntry(ds, point->type) : nullptr;
    if (!e || !Offsets(ds) || !AfterBlock(ds))
        return nullptr;
    int32_t const offset = Offsets(ds)[index];
    if (!(static_cast<uint32_t>(offset) & kSaved))
        return nullptr;
    if (type)
        *type = SavedType(*e);
    return AfterBlock(ds) + (offset & 0x7FFFFFFF);
}

bool IsProbeViewType(TDR const& type) {
    return type.IsSubStringOnly() || type.IsSubArrayOnly();
}

TDR GetProbeConvertTD(TDR const& type, bool convert) {
    if (convert && type.IsSubStringOnly())
        return TDRSubString(type.GetTDImpPtr(), 1).StringTD();
    if (convert && type.IsSubArrayOnly())
        return TDRSubArray(type.GetTDImpPtr(), 1).AsArray();
    return type;
}

MgErr CopyProbeData(TDR const& type, TDR* outType, void const* src, void* dst, bool full, bool convert) {
    if (outType)
        *outType = type;
    // Types that are no view are copied as they are, onto what dst already holds. A view type with
    // both flags set goes on to the full copy.
    if (full != convert || !IsProbeViewType(type))
        return type.CopyData(src, dst, nullptr, 0);
    TDR const whole = GetProbeConvertTD(type, true);
    if (whole.IsEmpty())
        return mFullErr;
    if (outType)
        *outType = whole;
    // Overwrites dst with default data, so dst must own nothing here; SaveAfterProbeValue deflates
    // its slot first for this reason.
    if (MgErr const err = whole.InflateDefData(dst, 0))
        return err;
    if (type.IsSubStringOnly())
        return CopySString(static_cast<SubStringRec const*>(src), static_cast<LStrHandle*>(dst));
    return CopyDataConvertTDR(type, whole, src, dst, 0);
}

MgErr EnableVIAfterProbes(VirtualInstrument* vi) {
    DataSpace* const space = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const ds = space ? space->Header() : nullptr;
    if (!ValidHeader(ds))
        return mgArgErr;
    DSRightsHold rights(ds);
    MgErr const err = EnableLocked(ds);
    // Clears what a failed attempt left behind, so the copies are either complete or absent.
    if (err)
        DisposeFieldsLocked(ds);
    return err;
}

void DisposeAfterProbeFields(DSHeader* ds) {
    if (!ds) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad DSHeader passed to DisposeAfterProbeFields";
        return;
    }
    DisposeFieldsLocked(ds);
}

MgErr DisableAfterProbes(VirtualInstrument* vi) {
    if (!vi) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NULL vi passed to DisableAfterProbes";
        return mgArgErr;
    }
    DataSpace* const space = vi->GetDataBlock();
    if (!space || !ValidHeader(space->Header())) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "Bad DSHeader passed to DisableAfterProbes";
        return mgArgErr;
    }
    DSRightsHold rights(space->Header());
    DisposeFieldsLocked(space->Header());
    return mgNoErr;
}

MgErr SaveAfterProbeValue(int32_t index, DSHeader* ds) {
    TDR type;
    void* const value = GetProbePointData(index, ds, &type);
    if (!value || !Offsets(ds) || !AfterBlock(ds))
        return mgArgErr;
    // A reference, so that the saved bit set below goes into the table.
    int32_t& offset = Offsets(ds)[index];
    uint8_t* const slot = AfterBlock(ds) + (offset & 0x7FFFFFFF);
    TDR out;
    // A value found above proves that the point and its type exist, so neither lookup is tested
    // again.
    if (IsProbeViewType(type))
        SavedType(*TypeEntry(ds, PointAt(ds, index)->type)).DeflateData(slot, 0);
    MgErr const err = CopyProbeData(type, &out, value, slot, true, true);
    // Set only after a successful copy. When the first save of a point fails, GetAfterProbeData
    // still finds nothing there.
    if (!err)
        offset = static_cast<int32_t>(static_cast<uint32_t>(offset) | kSaved);
    return err;
}
