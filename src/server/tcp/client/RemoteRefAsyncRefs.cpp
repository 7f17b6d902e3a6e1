/*
 * Completes requests that wait for a reference from another engine. Each Finish first records the
 * result, then checks that the reply is the one its own request expects, reads the single
 * reference in the body and either accepts it or sends its release back to the server. The
 * callback is notified last, when the references and the error are final.
 */
#include "server/tcp/client/RemoteRefAsyncRefs.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/dispatch/ZBObjRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kMismatchErr = 42;

// The one reference a reply carries; 0 when the body does not hold it.
uint32_t ReplyRef(ClientConnection* c, AppRefCore* owner) {
    TCPPacketInflateHelper r(owner ? owner->GetContext() : nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                             static_cast<int32_t>(c->header.length));
    int32_t ref = 0;
    // A short body and a reference of 0 look the same to the callers, which both treat 0 as no
    // usable answer.
    return TSReadInt(r, &ref) ? static_cast<uint32_t>(ref) : 0;
}

// The release of a reference of the kind the cast message casts.
uint32_t ReleaseOfCast(uint32_t castMsg) {
    switch (castMsg) {
    case kTSVITypeCastObjSend:
        return kTSReleaseRef;
    case kTSTypeCastZBTargetRefSend:
        return kTSReleaseZBTargetRef;
    default:
        return kTSReleaseObjRef;
    }
}

std::string Hex(uintptr_t p) {
    char text[24];
    // The width follows the pointer size: with 8-byte pointers 0x1f prints as 0x and 16 digits,
    // 000000000000001f, which with the terminator takes 19 of the 24 bytes.
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(2 * sizeof(void*)), p);
    return text;
}

void Continued(char const* cls, std::string const& rest) {
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf)
        << (std::string("... (") + cls + " continued)\n\t\tcbak=" + rest).c_str();
}

}  // namespace

template <class Self>
void RemoteObjAsyncRef<Self>::UserCancel() {
    this->CancelCallback();
    ZBObjReference_t const local = oRef;
    // Emptied before the release, so that nothing running during it finds the old reference in the
    // object.
    oRef = kNoRefCookie;
    if (local != kNoRefCookie)
        ZBObjRefRelease(local);
}

template <class Self>
void RemoteObjAsyncRef<Self>::Finish(int err, unsigned char* errText, void* conn) {
    if (!this->RecordResult(err, errText))
        return;
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        // The expected reply comes from the message table through Self::kRequest, so one body
        // serves both the open and the new object.
        bool const answer = c->header.msgId == static_cast<uint32_t>(gMsgProp[Self::kRequest].replyId);
        uint32_t const server = answer ? ReplyRef(c, owner) : 0;
        if (server == 0)
            error = kMismatchErr;
        else if ((error = c->refPairs.objs.AddPair(oRef, server)) != mgNoErr)
            TSSendMessage(c, kTSReleaseObjRef, server, nullptr);
    }
    // Shared by a reply refused above and an error that came without a reply.
    if (error != 0 && oRef != kNoRefCookie) {
        ZBObjRefRelease(oRef);
        oRef = kNoRefCookie;
    }
    this->Notify();
}

template <class Self>
void RemoteObjAsyncRef<Self>::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char ref[16];
    std::snprintf(ref, sizeof ref, "0x%08lx", static_cast<unsigned long>(oRef));
    Continued(GetClassString(), Hex(reinterpret_cast<uintptr_t>(this->GetCallback())) + "; oRef=" + ref);
}

// The members are defined in this file only, so each class built on the template needs its own
// instantiation here to link.
template class RemoteObjAsyncRef<GetObjAsyncRef>;
template class RemoteObjAsyncRef<CreateNewVIObjAsyncRef>;

void TypeCastAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (!RecordResult(err, errText))
        return;
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        // The range test must come first, because castMsg indexes the message table.
        bool const answer = castMsg <= kTSLastMessage &&
                            c->header.msgId == static_cast<uint32_t>(gMsgProp[castMsg].replyId);
        uint32_t const answered = answer ? ReplyRef(c, owner) : 0;
        // Testing answer as well matters when remoteRef is 0: a wrong message also leaves answered
        // at 0, and the comparison alone would take it for a match.
        if (answer && answered == remoteRef) {
            cRef = lRef;
        } else {
            // A new reference of the server's, which this client does not take.
            if (answered != 0)
                TSSendMessage(c, ReleaseOfCast(castMsg), answered, nullptr);
            cRef = 0;
            error = kMismatchErr;
        }
    }
    Notify();
}

void TypeCastAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char refs[48];
    std::snprintf(refs, sizeof refs, "; lRef=0x%08lx, cRef=0x%08lx", static_cast<unsigned long>(lRef),
                  static_cast<unsigned long>(cRef));
    Continued("TypeCastAsyncRef", Hex(reinterpret_cast<uintptr_t>(GetCallback())) + refs);
}
