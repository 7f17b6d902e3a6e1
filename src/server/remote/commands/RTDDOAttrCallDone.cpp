// kOpDoDDOAttrCallDone (59): the host answered a property call of a panel
// object it shows. The call waiting under the answered sequence number is
// completed, and the object references the answer lists that the mapping
// does not hold yet are added to it.
#include <mutex>

#include "exec/dataspace/DataSpace.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/paneldata/RTBlocks.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr size_t kAnswerWord = 40;
constexpr size_t kRefListWord = 36;
// The record's word that carries the channel of the object's VI.
constexpr int32_t kRecordChannel = 4;

ZBObjReferenceInfo InfoOf(DDOAttrCallRecord const& r, DataSpace* ds) {
    ZBObjReferenceInfo info{};
    info.local = r.field[0];
    info.remote = r.field[1];
    info.dataSpace = ds;
    for (int32_t i = 0; i < 3; ++i)
        info.words[i] = static_cast<int32_t>(r.field[3 + i]);
    info.zero = static_cast<int32_t>(r.field[6]);
    info.kind = static_cast<int32_t>(r.field[7]);
    return info;
}

// The count and records at the tail offset, each checked against the tail.
void AddReturnedObjRefs(RTCommandArgs const& args) {
    uint32_t const at = args.Word(kRefListWord);
    if (!args.tail || args.tailSize < 4 || at > static_cast<uint32_t>(args.tailSize - 4))
        return;
    uint8_t const* cursor = args.tail + at;
    int32_t remaining = args.tailSize - static_cast<int32_t>(at) - 4;
    int32_t const count = GetALong(cursor);
    cursor += 4;
    if (count <= 0 || count > remaining / kDDOAttrCallSize) {
        if (count != 0)
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "DoDDOAttrCallDone: bad object reference count";
        return;
    }
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    for (int32_t i = 0; i < count && gEZBObjRefMapping; ++i) {
        DDOAttrCallRecord record{};
        cursor = UnflattenDDOAttrCall(cursor, remaining, &record);
        remaining -= kDDOAttrCallSize;
        if (gEZBObjRefMapping->GetByRemote(record.field[1], nullptr) == 0)
            continue;
        VirtualInstrument* const vi = ChannelVI(args.protocol, record.field[kRecordChannel]);
        if (DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr)
            gEZBObjRefMapping->Add(InfoOf(record, ds));
    }
}

}  // namespace

int32_t DoDDOAttrCallDone(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!args.vi)
        return 1;
    AsyncRef* ref = nullptr;
    void* objRef = nullptr;
    {
        std::lock_guard<std::mutex> const hold(conn->pendingCallsLock);
        if (conn->pendingCalls.Get(args.Word(kHTPAnsweredSeq), &ref, &objRef) != 0)
            return 1;
    }
    AddReturnedObjRefs(args);
    // The values an answer carries are not read back into the call here:
    // such a call ends with 53 rather than with values it never got.
    MgErr const err = args.Word(kAnswerWord) ? MgErr{mgNotSupported} : MgErr{mgNoErr};
    if (ref) {
        ref->FinishOnce(err, nullptr, nullptr);
        delete ref;
    }
    return 1;
}
