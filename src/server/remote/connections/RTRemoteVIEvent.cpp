#include "server/remote/connections/RTRemoteVIEvent.h"

#include <cstring>

#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

MgErr RTPostZBEvent(intptr_t const (&words)[9]) {
    WEvent event{};
    event.what = kWEvZBMessage;
    event.who = wAPPWIND;
    static_assert(sizeof words == sizeof event.data);
    std::memcpy(event.data, words, sizeof words);
    return WPostEventNested(&event, 0, 0, -1);
}

MgErr PostRemoteVIEvent(int32_t opCode, VirtualInstrument* vi, uint32_t value, uint32_t answeredSeq, intptr_t word1,
                        intptr_t word2, int32_t restart, RTProtocol* protocol) {
    intptr_t const words[] = {kMsgRTCommand,
                              opCode,
                              reinterpret_cast<intptr_t>(vi),
                              static_cast<intptr_t>(value),
                              static_cast<intptr_t>(answeredSeq),
                              word1,
                              word2,
                              restart,
                              reinterpret_cast<intptr_t>(protocol)};
    MgErr const err = RTPostZBEvent(words);
    if (err)
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarnInternal)
            << "PostRemoteVIEvent: can't post the event for opCode " << opCode;
    return err;
}
