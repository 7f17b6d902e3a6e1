#include "server/tcp/message/TSBodyFields.h"

#include "data/core/DefaultData.h"
#include "data/flatten/DefaultDataRoom.h"
#include "manager/memory/MemoryManager.h"

namespace {

// A value buffer of a peer's type takes at most this much per body byte,
// and a little more.
constexpr uint64_t kRoomPerByte = 16;
constexpr uint64_t kRoomSlack = 1 << 16;

}  // namespace

bool TSReadInt(TCPPacketInflateHelper& r, int32_t* out) {
    if (TSRemaining(r) < 4)
        return false;
    *out = r.ReadLong(1);
    return true;
}

MgErr TSNewValueBuffer(TDR const& type, int32_t bodySize, void** out) {
    *out = nullptr;
    int32_t const size = type.DataSizeCore(0);
    if (size < 0 || !DataRoomFitsInput(type.GetTDImpPtr().get(), bodySize, 0, kRoomPerByte, kRoomSlack))
        return mgArgErr;
    *out = DSNewPClr(static_cast<uint32_t>(size > 0 ? size : 1));
    return *out ? mgNoErr : mFullErr;
}

void TSDisposeValueBuffer(TDR const& type, void* data) {
    if (!data)
        return;
    type.DeflateData(data, kDeflateDispose);
    DSDisposePtr(static_cast<UPtr>(data));
}
