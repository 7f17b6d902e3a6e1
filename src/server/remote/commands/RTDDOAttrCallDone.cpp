// kOpDoDDOAttrCallDone (59): the host answered a property call of a panel
// object it shows. The call waiting under the answered sequence number is
// completed, and the object references the answer lists that the mapping
// does not hold yet are added to it.
#include <mutex>

#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/packets/HTPPacket.h"
#include "server/remote/paneldata/ListedObjRefs.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr size_t kAnswerWord = 40;
constexpr size_t kRefListWord = 36;
// The record's word that carries the channel of the object's VI.
constexpr int32_t kRecordChannel = 4;

// The count and records at the tail offset, each checked against the tail.
void AddReturnedObjRefs(RTCommandArgs const& args) {
    std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
    if (!gEZBObjRefMapping || !args.tail)
        return;
    bool const read = AddListedObjRefs(args.tail, args.tailSize, args.Word(kRefListWord), *gEZBObjRefMapping,
                                       [&](DDOAttrCallRecord const& record) -> DataSpace* {
                                           VirtualInstrument* const vi =
                                               ChannelVI(args.protocol, record.field[kRecordChannel]);
                                           return vi ? vi->GetDataBlock() : nullptr;
                                       });
    if (!read)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "DoDDOAttrCallDone: bad object reference count";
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
