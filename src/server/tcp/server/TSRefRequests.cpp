/*
 * Opens a VI reference for a client by path or by qualified name, and checks the references named
 * in type casts. GetVIRefRequest reads its body in Inflate, opens the VI in ExecuteSelf, registers
 * the new reference with the connection and replies with it. The error member steers these steps:
 * each runs only while it is mgNoErr, and a failure ends in one block that takes the reference
 * back and sends the error.
 */
#include "server/tcp/server/TSRefRequests.h"

#include <cstring>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringCPStr.h"
#include "server/base/ServerLog.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/server/TSRunAtOnce.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TSRefRequests";

// The qualified name as a list of its parts; false when memory is short.
bool NameList(std::string const& name, CPStrList* out) {
    for (std::string const& part : TSSplitQualifiedName(name)) {
        unsigned char segment[256];
        // A segment is a Pascal string, whose length byte can count to 255 at most. A part of 300
        // bytes is therefore cut to its first 255, which also keeps the copy inside the 256-byte
        // buffer.
        size_t const n = part.size() < 255 ? part.size() : 255;
        segment[0] = static_cast<unsigned char>(n);
        std::memcpy(segment + 1, part.data(), n);
        if (out->Insert(segment, -1) != mgNoErr)
            return false;
    }
    return true;
}

}  // namespace

MgErr GetVIRefRequest::Inflate(TCPPacketInflateHelper& r) {
    return TSReadGetVIRefBody(r, peerVersion, &m_body);
}

void GetVIRefRequest::Log(MgErr err, uint32_t ref) {
    std::string const what = m_body.path.get()  ? "path=\"" + TSLogPeerPath(m_body.path.get()) + "\""
                             : m_body.name.empty() ? std::string("no name or path???")
                                                   : "name=\"" + TSLogPeerText(m_body.name) + "\"";
    // The password itself stays out of the log, which records just whether one was given.
    TSrvrLog(kTSServerImportant, TSMessageName(kTSGetVIRefSend), "err=%ld; viRef=0x%08lx;\\n\t\t%s; pwd=%s",
             static_cast<long>(err), static_cast<unsigned long>(ref), what.c_str(),
             m_body.hasPassword ? "given" : "none");
}

bool GetVIRefRequest::CanExecuteImmediatelySelf() {
    return TSOpenRunsAtOnce(WIsAtRootLevel(), m_body.path.get() != nullptr, m_body.type);
}

int32_t GetVIRefRequest::ExecuteSelf() {
    ServerConnection* const c = Server();
    // Checked before the open: without a connection there is no application to open in, nobody to
    // answer, and no list to hold the new reference.
    if (!c)
        return 0;
    // Starts as an empty Pascal string, so the error reply can tell whether the open call left a
    // text.
    unsigned char errText[256] = {0};
    VIReference_t ref = 0;
    // A path takes precedence over a name; a body with neither fails with bogusError.
    if (m_body.path.get()) {
        error = VIRefOpenByPath(c->app.SelfRef(), m_body.path.get(), m_body.type, m_body.options, nullptr, nullptr,
                                &ref, errText, nullptr);
    } else if (m_body.name.empty()) {
        error = bogusError;
    } else {
        CPStrList name;
        error = NameList(m_body.name, &name)
                    ? VIRefOpenByName(c->app.SelfRef(), &name, m_body.type, m_body.options, nullptr, nullptr, &ref,
                                      errText, nullptr)
                    : MgErr{mFullErr};
    }
    // The reference is registered before the reply goes out, so the client cannot name it in a
    // later request while TSCheckClientRef does not know it yet.
    if (error == mgNoErr)
        error = c->RetainVIRef(ref);
    if (error == mgNoErr) {
        Log(error, ref);
        VIRef const* const resolved = ResolveVIRef(ref);
        if (!resolved || !resolved->vi) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
                << "SrvrSendGetVIRefReply:GetVIRef succeeded but can't resolve viRef???";
            // Sets the error for a reference that opened but does not resolve, so it goes through
            // the cleanup below like other failures.
            error = bogusError;
        } else {
            bool const reentrant = IsReentrantVI(resolved->vi);
            TCPServerPacket packet;
            error = TSSendReply(c, packet, kTSGetVIRefReturn, uniqueId,
                                [&](bool) { TSPutGetVIRefReturn(packet, ref, reentrant); });
        }
    }
    if (error != mgNoErr) {
        // A nonzero reference may exist even after a failure, for instance when only the reply
        // could not be sent. It is taken off the connection's list and then released, because the
        // client never learned of it and could not release it.
        if (ref) {
            c->Forget(kTSVIRefs, ref);
            VIRefRelease(ref);
        }
        RespondWithError(errText[0] ? errText : nullptr);
    }
    return 0;
}

MgErr TypeCastRequestBase::CheckRef() {
    // The message kind decides which list must hold the reference: VI references for
    // kTSVITypeCastObjSend, target references for kTSTypeCastZBTargetRefSend, otherwise object
    // references. The connection comes from resolved, so ResolveConnection must have run before
    // this.
    return TSCheckClientRef(resolved, msgId == kTSVITypeCastObjSend ? kTSVIRefs
                                      : msgId == kTSTypeCastZBTargetRefSend ? kTSTargetRefs
                                                                            : kTSObjRefs,
                            m_body.ref);
}
