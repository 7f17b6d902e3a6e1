// kOpCloseApp (16) and kOpDocMod (76): the application of the request's
// channel closes: the object and every VI and library that refers to it,
// their remote panels and references released first, and what the host
// kept in memory let go.
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/savable/SavableLinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTAppTree.h"
#include "server/remote/download/RTAttachRun.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTStateSenders.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolsupp";
constexpr MgErr kStillOpenErr = 1000;
constexpr MgErr kNoLinkObjErr = 1004;

DownLoadableLinkObj* RequestObject(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (DownLoadableLinkObj::IsLive(args.linkObj))
        return static_cast<DownLoadableLinkObj*>(static_cast<LinkObj*>(args.linkObj));
    return FindLinkObjByChannel(conn, args.HostChannel());
}

// What the host held in memory through the object's channel is let go: a
// VI kept for the host, a library's purge protection.
void LetGo(RTConnection* conn, LinkObj* obj) {
    ChanInfo* const chan = ChannelOf(conn, static_cast<DownLoadableLinkObj*>(obj));
    VirtualInstrument* const vi = VIOfLinkObj(obj);
    if (vi)
        FPPCloseRemotePanels(vi);
    if (!chan)
        return;
    if (vi && (chan->flags & kChanHostKeepsVI)) {
        chan->flags &= ~uint32_t{kChanHostKeepsVI};
        SetPurgeabilityOfApp(vi, 1);
    } else if (obj->GetType() == kLinkObjLibrary && (chan->flags & kChanPurgeProtected)) {
        chan->flags &= ~uint32_t{kChanPurgeProtected};
        obj->SetPurgeability(1);
    }
}

// Queued at once, after the close notices the close queued.
void Answer(RTEmbConnection* conn, RTCommandArgs const& args, MgErr error) {
    RTQueueAck(conn, nullptr, args.HostChannel(), args.replyOpCode, error, args.Seq(), 0);
}

}  // namespace

int32_t DoSetVIEdit(RTEmbConnection* conn, RTCommandArgs const& args) {
    DownLoadableLinkObj* const obj = RequestObject(conn, args);
    if (!obj || obj->CloseOpQueued()) {
        Answer(conn, args, kNoLinkObjErr);
        return 1;
    }
    std::vector<LinkObj*> app;
    MarkAppRefers(obj, &app);
    bool const started = !LinkObj::CloseOpInProgress();
    if (started)
        LinkObj::StartCloseOp(1, 1, 0);
    for (LinkObj* o : app)
        LetGo(conn, o);
    for (LinkObj* o : app)
        if (VirtualInstrument* const vi = VIOfLinkObj(o))
            RTReleaseVIReferences(vi);
    for (LinkObj* o : app)
        o->Purge(1, 0);
    if (started)
        LinkObj::FinishCloseOp(0);
    bool const open = DownLoadableLinkObj::IsLive(static_cast<LinkObj*>(obj));
    if (open)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "FinishDocMod: Couldn't close LinkObj required to be closed";
    Answer(conn, args, open ? kStillOpenErr : mgNoErr);
    return 1;
}
