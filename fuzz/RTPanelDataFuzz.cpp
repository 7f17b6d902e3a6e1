// The readers of panel data from a peer on arbitrary tails. The first byte
// chooses the reader (its low two bits): 0 the VI panel data of a data space
// of two objects (an int32 and a string; with bit 2 set, through the
// transfer buffer), 1 a list of length-prefixed blocks, 2 a user
// update (its three header words first), 3 a list of attribute-call
// records. Nothing is read past the tail, a refused tail changes nothing,
// what a reader reports consumed lies within what it was given, and a block
// read packages again into the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "ZBDataReaderFuzzSupport.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "server/remote/paneldata/RTPanelData.h"
#include "server/remote/paneldata/RTPanelPack.h"
#include "typedesc/container/TDBlockHandles.h"

namespace {

constexpr int32_t kArea = 1024;
constexpr int32_t kObjects = 2;
constexpr uint32_t kFirstType = 3;
constexpr int32_t kStride = 64;

// A data space laid out as compiled code lays down panel data.
struct PanelSpace {
    std::unique_ptr<DSTM> map;
    DataSpace* ds = nullptr;
    int32_t area = 0;

    PanelSpace() {
        map = std::make_unique<DSTM>();
        TDWBlock header;
        header.SetSize(static_cast<uint32_t>(kDataSpaceHeaderSize));
        TDWBlock info;
        info.SetSize(sizeof(DSInfo));
        TDWBlock block;
        block.SetSize(kArea);
        for (TDR const& td : {TDR(header), TDR(info), TDR(block), FuzzClusterOf({TDRInt32(), TDRInt32()}),
                              FuzzClusterOf({TDRInt32(), TDRString()})})
            map->AppendEntry(DSTMEntry(td, 0));
        MgErr err = mgNoErr;
        ds = DataSpace::CreateDefault(&err, nullptr, 8, 0, map.get());
        Check(ds && !err);
        area = (static_cast<int32_t>(map->GetEntry(2).GetDataOffset()) + 7) & ~7;
        DSHeader* const h = ds->Header();
        h->dcoCount = kObjects;
        h->dcoTableOffset = area;
        for (int32_t i = 0; i < kObjects; ++i) {
            DCORecord* const e = reinterpret_cast<DCORecord*>(ds->Data() + area) + i;
            std::memset(e, 0, sizeof *e);
            e->reserved0 = static_cast<uint16_t>(i);
            e->dataOffset = area + 256 + kStride * i;
            e->dataIndex = static_cast<int32_t>(kFirstType) + i;
        }
    }
    ~PanelSpace() {
        // The string's handle, which an unpacked value may have made.
        UHandle* const slot = reinterpret_cast<UHandle*>(ds->Data() + Slot(1));
        DSDisposeHandle(*slot);
        DataSpace::Free(ds);
    }
    int32_t Slot(int32_t i) const {
        int32_t const after = area + 256 + kStride * i + static_cast<int32_t>(sizeof(DCOTransferRecord));
        return (after + 7) & ~7;
    }
    std::vector<uint8_t> Values() const { return {ds->Data() + area + 256, ds->Data() + area + 256 + 2 * kStride}; }
};

UHandle HandleOf(uint8_t const* data, size_t size) {
    UHandle const h = DSNewHandle(static_cast<uint32_t>(size));
    if (h && size)
        std::memcpy(*h, data, size);
    return h;
}

void FuzzUnpack(uint8_t const* data, size_t size, bool direct) {
    PanelSpace space;
    std::vector<uint8_t> const before = space.Values();
    UHandle const h = HandleOf(data, size);
    MgErr const err = UnpackPanelData(space.ds->Header(), h, static_cast<int32_t>(size), direct);
    bool const countMatches = size >= 4 && GetALong(data) == kObjects;
    if (!countMatches && size > 0)
        Check(err != mgNoErr && space.Values() == before);
    DSDisposeHandle(h);
}

// The block packaged again, in a handle grown to its size, is the one read;
// a room one byte short refuses it.
void CheckRepackaged(UHandle h, uint8_t const* at) {
    int32_t const length = h ? DSGetHandleSize(h) : 0;
    UHandle const out = DSNewHandle(0);
    int32_t size = 0;
    Check(EnsureHandleSize(out, 4 + length, &size) == mgNoErr && size == 4 + length);
    uint8_t* cursor = *out;
    int32_t room = size - 1;
    Check(PackageHandleBlock(&cursor, &room, length, h) == mgArgErr && cursor == *out);
    room = size;
    Check(PackageHandleBlock(&cursor, &room, length, h) == mgNoErr && room == 0 && cursor == *out + size);
    Check(std::memcmp(*out, at, static_cast<size_t>(size)) == 0);
    DSDisposeHandle(out);
}

void FuzzBlocks(uint8_t const* data, size_t size) {
    uint8_t const* cursor = data;
    auto remaining = static_cast<int32_t>(size);
    for (int32_t guard = 0; remaining > 0 && guard < 4096; ++guard) {
        MgErr err = mgNoErr;
        uint8_t const* const at = cursor;
        UHandle const h = ExtractHandle(&cursor, &remaining, &err);
        Check(cursor >= data && cursor <= data + size && remaining == data + size - cursor);
        if (h)
            Check(DSGetHandleSize(h) == GetALong(at) && std::memcmp(*h, at + 4, DSGetHandleSize(h)) == 0);
        if (cursor != at)
            CheckRepackaged(h, at);
        DSDisposeHandle(h);
        if (cursor == at)
            break;
    }
}

void FuzzUserUpdate(uint8_t const* data, size_t size) {
    if (size < 12)
        return;
    PanelSpace space;
    UserUpdateWords const words{GetALong(data) & 1, GetALong(data + 4), GetALong(data + 8)};
    UHandle const body = HandleOf(data + 12, size - 12);
    MgErr const err = FinishUserUpdateDCODisplayCore(space.ds->Header(), words, body,
                                                     static_cast<int32_t>(size - 12), false);
    int64_t const need = int64_t{12} * words.nDDOs + words.valueLength;
    if (words.nDDOs < 0 || words.valueLength < 0 || need > static_cast<int64_t>(size - 12))
        Check(err != mgNoErr);
    DSDisposeHandle(body);
}

void FuzzAttrCalls(uint8_t const* data, size_t size) {
    uint8_t const* at = data;
    DDOAttrCallRecord record{};
    while (uint8_t const* const next = UnflattenDDOAttrCall(at, static_cast<int32_t>(data + size - at), &record)) {
        Check(next == at + kDDOAttrCallSize && next <= data + size);
        at = next;
    }
    Check(data + size - at < kDDOAttrCallSize);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (StartTypeDescTarget())
        return 0;
    InstallDataTDServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    if (data[0] % 4 == 0) {
        FuzzUnpack(data + 1, size - 1, !(data[0] & 4));
        return 0;
    }
    void (*const readers[])(uint8_t const*, size_t) = {FuzzBlocks, FuzzUserUpdate, FuzzAttrCalls};
    readers[data[0] % 4 - 1](data + 1, size - 1);
    return 0;
}
