/*
 * Builds the packet that describes a VI: a summary for the caller's message and a payload of
 * length-prefixed blocks. BuildVIRecord first gathers the image, the flattened path and the packed
 * panel data into RecordParts, then computes the exact payload size, grows the packet once and
 * writes the blocks in their fixed order. The size formula and the sequence of block writes
 * describe the same layout and must change together. RecordParts frees the gathered handles on
 * every return.
 */
#include "server/remote/paneldata/RTVIRecord.h"

#include <cstring>

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/path/FlatPathRecord.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "panel/fpdata/TransferData.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "server/remote/paneldata/RTPanelPack.h"
#include "server/remote/paneldata/RTVIImage.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtvirecord";
constexpr uint32_t kProbeFlag = 0x20000;
// These blocks are part of the layout: the constant 24 in BuildVIRecord's payload size counts
// their length words.
constexpr int32_t kEmptyBlocksAfterPanel = 3;

// The VI types whose panel data goes with their record.
bool HasPanelDataType(int16_t type) {
    for (int16_t t : {2, 4, 10, 11, 12, 13})
        if (type == t)
            return true;
    return false;
}

// The blocks the record owns until it is written.
struct RecordParts {
    UHandle image = nullptr;
    int32_t imageSize = 0;
    int32_t mustDispose = 0;
    UHandle path = nullptr;
    int32_t pathSize = 0;
    UHandle panel = nullptr;
    int32_t panelSize = 0;

    ~RecordParts() {
        // The image is disposed of only when the image routine reported that it handed over a
        // handle of its own.
        if (mustDispose)
            DSDisposeHandle(image);
        DSDisposeHandle(path);
        DSDisposeHandle(panel);
    }
};

// Leaves the panel block empty and returns 0 when the VI has no data space, no front panel or a
// type without panel data. Otherwise it runs ReadDCOTransferData for the table entries whose value
// address resolves, and only then packs, so that PackPanelData works on what those reads left
// behind.
MgErr PackCurrentPanelData(VirtualInstrument* vi, RecordParts* parts) {
    DataSpace* const ds = vi->GetDataBlock();
    DSHeader* const h = ds ? ds->Header() : nullptr;
    if (!h || !h->frontPanel || !HasPanelDataType(vi->GetVIType()))
        return mgNoErr;
    DCORecord const* const table = DSDCOTable(ds);
    for (int32_t i = 0; table && i < h->dcoCount; ++i)
        if (void* const value = DSAddress(h, table[i].valueOffset, table[i].eltOffset > 0 ? table[i].eltOffset : 1))
            zb::fpdata::ReadDCOTransferData(h, static_cast<uint32_t>(i), value, zb::fpdata::kReadAlways, nullptr,
                                            nullptr);
    return PackPanelData(vi, &parts->panel, &parts->panelSize, true);
}

void FillSummary(VirtualInstrument* vi, int32_t payload, VIRecordSummary* s) {
    // Clears the fields that are set only under a condition below, and the unused tail of the
    // name.
    std::memset(s, 0, sizeof *s);
    std::memcpy(s->idWords, vi->GetIdWords(), sizeof s->idWords);
    s->viFlags = vi->GetVIFlags();
    s->execFlags = vi->GetExecState();
    // The name is a Pascal string: its length byte is copied with it, so a length of 5 copies 6
    // bytes and the largest, 255, exactly fills the 256-byte field.
    if (unsigned char const* name = vi->Identity().GetQualifiedPName())
        std::memcpy(s->name, name, static_cast<size_t>(name[0]) + 1);
    s->viType = vi->GetVIType();
    if (DataSpace* const ds = vi->GetDataBlock()) {
        s->dcoCount = ds->Header()->dcoCount;
        s->panelWord = ds->Header()->frontPanel ? 1 : 0;
    }
    if (vi->GetVIType() == VirtualInstrument::kProbeVI)
        s->probeFlag = vi->GetVIFlags() & kProbeFlag;
    s->one = 1;
    s->payloadSize = payload;
}

}  // namespace

// Flattens in two passes: the call with a null buffer gives the size, the second writes into a
// handle of that size. The outputs are set only on success, and the caller then owns the handle.
MgErr FlattenPathToHandle(Path_t** path, int32_t* size, UHandle* h) {
    *size = 0;
    *h = nullptr;
    if (!path || !FIsAPath(path))
        return bogusError;
    int32_t const n = FFlattenPath(path, nullptr);
    UHandle const out = DSNewHandle(static_cast<uint32_t>(n));
    if (!out)
        return mFullErr;
    FFlattenPath(path, *out);
    *size = n;
    *h = out;
    return mgNoErr;
}

// On failure *packetSize stays 0, even if the packet has already grown. The summary is filled only
// after the parts are gathered and the packet has its full size.
MgErr BuildVIRecord(UHandle packet, int32_t* packetSize, VirtualInstrument* vi, int32_t headerSize,
                    int32_t reservedSize, VIRecordSummary* summary, bool withPaths, ZBContext* codeContext) {
    *packetSize = 0;
    if (!vi || !packet || headerSize < 0 || reservedSize < 0)
        return mgArgErr;
    RecordParts parts;
    // For kZBProcessorCode the image routine reads the VI's own file and does not look at
    // codeContext.
    MgErr err = rtvi::GetVIImageForCodeID(vi, &parts.mustDispose, &parts.imageSize, &parts.image, kZBProcessorCode,
                                          codeContext);
    if (err)
        return err;
    // A probe's record carries no paths, even when the caller asks for them.
    bool const paths = withPaths && vi->GetVIType() != VirtualInstrument::kProbeVI;
    if (paths && (err = FlattenPathToHandle(vi->GetVIPath(), &parts.pathSize, &parts.path)) != mgNoErr)
        return err;
    if ((err = PackCurrentPanelData(vi, &parts)) != mgNoErr)
        return err;
    // A probe without a data space or with a count of 0 is refused just like one with 2 or more.
    if (vi->GetVIType() == VirtualInstrument::kProbeVI && (!vi->GetDataBlock() ||
                                                           vi->GetDataBlock()->Header()->dcoCount != 1)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Probe has more than one control";
        return mgArgErr;
    }
    // Six blocks are always written, each with a 4-byte length word, which makes 24; paths add two
    // path blocks and one empty block, hence 12. With an image of 1000 bytes, panel data of 200
    // and a path of 30, the payload is 24 + 1000 + 200 + 12 + 60 = 1296. The sum is 64-bit so that
    // the INT32_MAX test below sees the true total.
    int64_t const payload = 24 + int64_t{parts.imageSize} + parts.panelSize + (paths ? 12 + 2 * int64_t{parts.pathSize} : 0);
    int64_t const total = int64_t{headerSize} + reservedSize + payload;
    if (total > INT32_MAX)
        return mFullErr;
    if ((err = EnsureHandleSize(packet, static_cast<int32_t>(total), nullptr)) != mgNoErr)
        return err;
    FillSummary(vi, static_cast<int32_t>(payload), summary);
    // Taken only after the packet has grown, since resizing a handle can move its block. The
    // header and reserved bytes before the cursor are left for the caller to fill.
    uint8_t* cursor = *packet + headerSize + reservedSize;
    auto remaining = static_cast<int32_t>(payload);
    err = PackageHandleBlock(&cursor, &remaining, parts.imageSize, parts.imageSize ? parts.image : nullptr);
    err = err ? err : PackageHandleBlock(&cursor, &remaining, 0, nullptr);
    // The same flattened path is written twice, as the layout has two path blocks.
    for (int32_t i = 0; paths && i < 2 && !err; ++i)
        err = PackageHandleBlock(&cursor, &remaining, parts.pathSize, parts.path);
    err = err ? err : PackageHandleBlock(&cursor, &remaining, parts.panelSize, parts.panel);
    for (int32_t i = 0; i < kEmptyBlocksAfterPanel + (paths ? 1 : 0) && !err; ++i)
        err = PackageHandleBlock(&cursor, &remaining, 0, nullptr);
    if (!err)
        *packetSize = static_cast<int32_t>(total);
    return err;
}
