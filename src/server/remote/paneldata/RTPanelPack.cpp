/*
 * Turns all DCO values of a VI into one payload and reads such a payload back. Packing goes over
 * the DCOs twice: the first pass finds and measures each value and, when asked, looks for one that
 * differs from its default; the second flattens into a handle of exactly the measured size.
 * Unpacking checks every length before the first write, then resolves each value by the same
 * lookup as packing and writes it. Both sides rely on the DCO order, since an entry's index must
 * equal its position.
 */
#include "server/remote/paneldata/RTPanelPack.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "panel/fpdata/FPDCOView.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RTPanelTables.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtpanelpack";
constexpr int32_t kLargeValue = 1024;  // flattened values this large count as changed

DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kSource, line, _rcsid_, level);
}

// A DCO's value and its type, checked against the data space.
struct DCOValue {
    DCORecord const* entry = nullptr;
    TDR type;
    void* value = nullptr;
};

bool ValueOf(DSHeader* ds, int32_t i, DCOValue* out) {
    DCORecord const* const entry = DCOAt(ds, i);
    if (!entry)
        return false;
    TDR const cluster = DSTypeMapEntry(ds, static_cast<uint32_t>(entry->dataIndex));
    if (!cluster.IsClust()) {
        Report(__LINE__, kDWarn) << "Bad cluster";
        return false;
    }
    out->entry = entry;
    out->type = DCOValueTypeOf(cluster, "Bad cluster");
    out->value = DCOValueAt(ds, entry->dataOffset, out->type, out->type.DataSizeCore(0));
    return out->value != nullptr;
}

bool DiffersFromDefault(DSHeader* ds, DCOValue const& v, int32_t flatSize) {
    int32_t const size = v.entry->eltOffset;
    // eltOffset serves as the size and also as the step to the default: valueOffset 200 and
    // eltOffset 16 put the default at 216.
    void const* const def = DSAddress(ds, int64_t{v.entry->valueOffset} + size, size > 0 ? size : 1);
    // Without a usable default the value counts as changed, so it is sent rather than left out.
    if (DCOByte(v.entry, zb::fpdata::kEntByteCompare))
        return !def || size <= 0 || std::memcmp(v.value, def, static_cast<size_t>(size)) != 0;
    // Large values skip the comparison: 1024 flattened bytes count as changed even when equal to
    // the default, while 1023 are compared.
    if (flatSize >= kLargeValue)
        return true;
    return !def || CompareData(v.type, v.value, def) != 0;
}

void ReportDiffers(DSHeader* ds, DCOValue const& v, int32_t i) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(i));
    Report(__LINE__, kDPrintf) << (DCOByte(v.entry, zb::fpdata::kEntByteCompare) ? "FLAT" : "NON FLAT") << " dcoIdx = 0x" << hex
                               << " on " << ds->vi << ": op is not default";
}

}  // namespace

MgErr PackPanelData(VirtualInstrument* vi, UHandle* h, int32_t* size, bool onlyIfNotDefault) {
    *h = nullptr;
    *size = 0;
    DataSpace* const space = vi ? vi->GetDataBlock() : nullptr;
    DSHeader* const ds = space ? space->Header() : nullptr;
    if (!ds || ds->dcoCount <= 0 || !ds->frontPanel)
        return mgNoErr;
    if (ds->dcoTableOffset < static_cast<int32_t>(sizeof(DSHeader))) {
        Report(__LINE__, kDWarn) << "missing fpdcoTable";
        return mgNoErr;
    }
    int32_t const n = ds->dcoCount;
    std::vector<DCOValue> values(static_cast<size_t>(n));
    std::vector<int32_t> sizes(static_cast<size_t>(n));
    int64_t total = 4;
    bool differs = false;
    for (int32_t i = 0; i < n; ++i) {
        // One bad DCO fails the whole payload, because the reader expects an entry for each index.
        if (!ValueOf(ds, i, &values[i]))
            return bogusError;
        sizes[i] = TransferFlatSizeTDR(values[i].type, values[i].value, kFlatFlagPanelData, space);
        // Each entry costs 8 bytes of index and length. Values of 4 and 10 bytes give 4 + 12 + 18
        // = 34.
        total += 8 + int64_t{sizes[i]};
        // The first difference ends the comparing but not the measuring: the payload holds all
        // values or is not made.
        if (onlyIfNotDefault && !differs && DiffersFromDefault(ds, values[i], sizes[i])) {
            differs = true;
            ReportDiffers(ds, values[i], i);
        }
    }
    if (onlyIfNotDefault && !differs) {
        Report(__LINE__, kDPrintf) << ds->vi << " All opereate data are same as defaults";
        return mgNoErr;
    }
    if (total > INT32_MAX)
        return mFullErr;
    UHandle const out = DSNewHClr(static_cast<uint32_t>(total));
    if (!out)
        return mFullErr;
    uint8_t* at = *out;
    uint8_t* const end = at + total;
    SetALong(at, n);
    at += 4;
    MgErr err = mgNoErr;
    for (int32_t i = 0; i < n && !err; ++i) {
        SetALong(at, i);
        SetALong(at + 4, sizes[i]);
        uint8_t* const next = TransferFlattenDataTDR(at + 8, static_cast<uint32_t>(end - at - 8), values[i].type,
                                                     values[i].value, kFlatFlagPanelData, space, &err);
        // The length was written ahead of the data, so a value that flattens to another size than
        // measured would put the later entries out of place.
        if (!err && next - (at + 8) != sizes[i])
            err = bogusError;
        at = next;
    }
    if (err) {
        Report(__LINE__, kDWarn) << "Error flattening DS data";
        // The caller's handle is still null here, so the partial payload has no other owner.
        DSDisposeHandle(out);
        return err;
    }
    *h = out;
    *size = static_cast<int32_t>(total);
    return mgNoErr;
}

namespace {

// Every length of the payload lies inside it.
bool PayloadFits(uint8_t const* p, int32_t length, int32_t n) {
    int64_t at = 4;
    for (int32_t i = 0; i < n; ++i) {
        if (at + 8 > length)
            return false;
        int32_t const l = GetALong(p + at + 4);
        // In a 34-byte payload with lengths 4 and 10, the position goes 4, 16, 34. A negative
        // length would move it backwards. Bytes left over after the last entry are accepted.
        if (l < 0 || at + 8 + l > length)
            return false;
        at += 8 + int64_t{l};
    }
    return true;
}

MgErr BadPacket() {
    Report(__LINE__, kDWarnInternal) << "Bad packet";
    return bogusError;
}

MgErr UnflattenInto(DSHeader* ds, DCOValue const& v, uint8_t const* p, int32_t l) {
    MgErr err = mgNoErr;
    VirtualInstrument* const vi = static_cast<VirtualInstrument*>(ds->vi);
    UnFlattenDataTDR(p, 0, v.type, v.value, l, 0, vi ? vi->GetContext() : nullptr, kBigEndianizer, &err);
    return err;
}

// Through a temporary value handed to the transfer buffer.
MgErr UnflattenThroughTransfer(DSHeader* ds, DCOValue const& v, int32_t i, uint8_t const* p, int32_t l) {
    int32_t const dataSize = v.type.DataSizeCore(0);
    if (l == 0 || dataSize == 0)
        return mgNoErr;
    // Whole 8-byte words, so the temporary is aligned for 8-byte elements: 12 bytes take 2 words.
    std::vector<uint64_t> temp((static_cast<size_t>(dataSize) + 7) / 8);
    void* const value = temp.data();
    // Turns the raw memory into a proper default value before anything is unflattened over it.
    if (MgErr const err = v.type.InflateDefData(value, 0))
        return err;
    DCOValue t = v;
    t.value = value;
    MgErr err = UnflattenInto(ds, t, p, l);
    if (!err)
        err = zb::fpdata::WriteDCOTransferData(ds, static_cast<uint32_t>(i), value, zb::fpdata::kWriteBoth, nullptr,
                                               nullptr);
    // Runs after an error too, so that whatever the temporary owns is disposed before its memory
    // goes.
    v.type.DeflateData(value, kDeflateDispose);
    return err;
}

}  // namespace

MgErr UnpackPanelData(DSHeader* ds, UHandle h, int32_t length, bool direct) {
    if (!h || length == 0)
        return mgNoErr;
    if (!ds || length < 4 || length > DSGetHandleSize(h))
        return BadPacket();
    uint8_t const* const p = *h;
    int32_t const n = GetALong(p);
    if (n != ds->dcoCount) {
        Report(__LINE__, kDWarnInternal) << "NDCOs doesn't match";
        return bogusError;
    }
    if (n == 0)
        return mgNoErr;
    // The loop below reads lengths and data without bounds tests of its own and depends on this
    // one.
    if (!PayloadFits(p, length, n))
        return BadPacket();
    int64_t at = 4;
    for (int32_t i = 0; i < n; ++i) {
        if (GetALong(p + at) != i) {
            Report(__LINE__, kDWarnInternal) << "dcoIndex mismatch";
            return bogusError;
        }
        DCOValue v;
        if (!ValueOf(ds, i, &v))
            return bogusError;
        int32_t const l = GetALong(p + at + 4);
        uint8_t const* const data = p + at + 8;
        MgErr err = mgNoErr;
        if (direct) {
            // Length 0 leaves the value as it is, but the panel is still refreshed from it; the
            // transfer path does nothing at all for it.
            if (l != 0)
                err = UnflattenInto(ds, v, data, l);
            if (!err)
                zb::fpdata::UpdateDCOFromDS(ds, i, 1);
        } else {
            err = UnflattenThroughTransfer(ds, v, i, data, l);
        }
        // Every cause, a failed transfer included, comes out as the same bad-packet result.
        if (err)
            return BadPacket();
        at += 8 + int64_t{l};
    }
    return mgNoErr;
}
