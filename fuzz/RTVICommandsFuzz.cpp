// Runs the host's requests on a VI's node flags and queue elements (26, 31,
// 39, 44) and the end of a property call (59) with arbitrary headers and
// tails through the command dispatch, on the channel of an attached VI whose
// data space has two queue elements and a table of three nodes. Input: a
// mode byte (its low three bits modulo 5 pick the request; bit 8: the header's own
// channel word stays; bit 16: both elements stopped by single-stepping, the
// first one first; bit 32: the second one parked for the host instead, as an
// element that waits for the host runs no node to be stopped at), then the
// 100-byte header (op-code and tail size set here) and the tail. Every
// request lets the read go on and is answered by its acknowledgement (59 by
// none); node entries keep their low halves and only 26 changes the one it
// names; no element is in two queues; a dequeue of the single-stepping
// queue takes only its head, and only when asked for it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "RTFuzzContext.h"
#include "RTFuzzSocket.h"
#include "RTFuzzVI.h"
#include "context/execbehavior/RTOpCodes.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/commands/RTCommandAction.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/download/RTChannelBind.h"
#include "vi/VirtualInstrument.h"

namespace {

using namespace rtfuzz;

constexpr uint8_t kOwnChannel = 8;
constexpr uint8_t kBothStopped = 16;
constexpr uint8_t kSecondParked = 32;
constexpr int32_t kNodes = 3;
constexpr uint32_t kNodeEntry = 0x11223344;
constexpr size_t kNodeWord = 68;
constexpr size_t kQIndexWord = 56;

struct Request {
    uint32_t op, reply;
};
constexpr Request kRequests[] = {{kOpNodeFlag, kOpNodeFlagAck},
                                 {kOpEnQRunQ, kOpEnQRunQAck},
                                 {kOpDeQSSQ, kOpDeQSSQAck},
                                 {kOpEnqPrEQ, kOpEnqPrEQAck},
                                 {kOpDoDDOAttrCallDone, 0}};

ZBContext* gContext = nullptr;
VILinkObj* gLink = nullptr;
DSHeader* gDS = nullptr;
uint32_t gNodes[kNodes] = {};
PrEQ gRunQueue;
ExecContext gOwner{};

QElement* First() {
    return &gDS->topElement;
}
QElement* Second() {
    return &gDS->viEntry.element;
}

// The attached VI: its link object, its data space with two elements of
// indexes 1 and 2 that run on one run queue, and its node table.
bool MakeVI() {
    gLink = NewHostVI(gContext);
    DataSpace* const ds = gLink ? gLink->GetVI()->GetDataBlock() : nullptr;
    if (!ds || InitPrEQ(&gRunQueue, 1) != mgNoErr)
        return false;
    gOwner.runQueue = &gRunQueue;
    gDS = ds->Header();
    gDS->tableA = gNodes;
    gDS->tableACount = kNodes;
    int32_t index = 1;
    for (QElement* e : {First(), Second()}) {
        e->ds = gDS;
        e->owner = &gOwner;
        e->index = index++;
    }
    return true;
}

bool Start() {
    if (!StartRemoteVIFuzzing(RTEmbCommandAction))
        return false;
    gContext = NewFuzzContext();
    return ZBContextIsValid(gContext) && MakeVI();
}

// The elements on the run queue, taken off it.
std::vector<QElement*> TakeRun() {
    std::vector<QElement*> out;
    while (QElement* e = DeQUnprotected(gRunQueue.runQ))
        out.push_back(e);
    return out;
}

// The message in the connection as the reads leave it: the header with the
// op-code, tail size and, unless the input keeps its own, the VI's channel;
// the tail in the receive buffer.
void Receive(RTConnection* conn, uint8_t const* data, size_t size, uint32_t op, uint32_t channel, bool ownChannel) {
    size_t const header = std::min(size, size_t{kHTPHeaderSize});
    std::memcpy(conn->receivedHeader, data, header);
    SetALong(conn->receivedHeader + kHTPOpCode, static_cast<int32_t>(op));
    SetALong(conn->receivedHeader + kHTPTailSize, static_cast<int32_t>(size - header));
    if (!ownChannel)
        SetALong(conn->receivedHeader + kHTPChannelID, static_cast<int32_t>(channel));
    auto const tail = static_cast<int32_t>(size - header);
    if (DSGetHandleSize(conn->receiveBuffer) < tail)
        Check(DSSetHandleSize(conn->receiveBuffer, static_cast<uint32_t>(tail)) == mgNoErr);
    if (tail > 0)
        std::memcpy(*conn->receiveBuffer, data + header, static_cast<size_t>(tail));
}

// The acknowledgements written, each whole.
std::vector<uint32_t> SentOpCodes(std::vector<uint8_t> const& out) {
    std::vector<uint32_t> ops;
    ForEachSentPacket(
        out, [&](uint8_t const* p) { ops.push_back(static_cast<uint32_t>(GetALong(p + kHTPOpCode))); }, 0);
    return ops;
}

void CheckNodes(uint8_t const* header, uint32_t op) {
    auto const named = static_cast<int32_t>(GetALong(header + kNodeWord));
    for (int32_t i = 0; i < kNodes; ++i) {
        Check((gNodes[i] & 0xFFFFu) == (kNodeEntry & 0xFFFFu));
        if (op != kOpNodeFlag || i != named)
            Check(gNodes[i] == kNodeEntry);
    }
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started || size == 0 || size > 0x10000)
        return 0;
    Request const request = kRequests[(data[0] & 7) % std::size(kRequests)];
    std::fill(std::begin(gNodes), std::end(gNodes), kNodeEntry);
    FakeSocket socket;
    gSocket = &socket;
    RTProtocol* const protocol = NewFakeHostProtocol(gContext);
    ProtocolPart(protocol)->authRequired = false;
    ProtocolPart(protocol)->state = kRTProtoEstablished;
    auto* const conn = static_cast<RTEmbConnection*>(protocol->GetConnection());
    ChanInfo* chan = nullptr;
    Check(BindHostChannel(conn, gLink, kVIHostChannel, &chan, true) == mgNoErr);
    DataSpace* const ds = gLink->GetVI()->GetDataBlock();
    if (data[0] & kBothStopped) {
        Check(DSSingleStepStop(gDS, First()) == mgNoErr);
        if (!(data[0] & kSecondParked))
            Check(DSSingleStepStop(gDS, Second()) == mgNoErr);
    }
    if (data[0] & kSecondParked)
        RTParkElement(conn, ds, 2);
    int32_t const stoppedBefore = DSSingleStepCount(gDS);
    Receive(conn, data + 1, size - 1, request.op, chan->channel, data[0] & kOwnChannel);

    Check(RTEmbCommandAction(conn, mgNoErr) == 1);
    Run(protocol);

    std::vector<uint32_t> const sent = SentOpCodes(socket.out);
    Check(request.reply ? sent == std::vector<uint32_t>{request.reply} : sent.empty());
    CheckNodes(conn->receivedHeader, request.op);
    int32_t const stopped = DSSingleStepCount(gDS);
    std::vector<QElement*> run = TakeRun();
    if (request.op == kOpDeQSSQ && stopped != stoppedBefore) {
        Check(stopped == stoppedBefore - 1 && GetALong(conn->receivedHeader + kQIndexWord) == 1);
        Check(run == std::vector<QElement*>{First()});
    }
    // What waits anywhere goes on once, then nothing is left.
    RTUnparkElement(conn, ds, 2);
    DSSingleStepEmptyIntoRunQ(gDS);
    for (QElement* e : TakeRun())
        run.push_back(e);
    std::sort(run.begin(), run.end());
    Check(std::adjacent_find(run.begin(), run.end()) == run.end());
    DSDisposeSingleStepQueue(ds);
    RTCloseConnection(protocol);
    delete protocol;
    TakeRun();
    gSocket = nullptr;
    return 0;
}
