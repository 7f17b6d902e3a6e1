// Queueing a server connection's messages, from any thread, and its write
// guards: the queue limit and the stall time-out.
#include "manager/report/DebugStream.h"
#include "manager/threads/ThreadManager.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

// Closes with err here on the user-interface thread, else from its loop.
void CloseFromAnyThread(FPConnection* conn, MgErr err) {
    // Close runs directly only on the start-up thread; other threads post the request with the
    // underlying connection.
    if (ThIsStartUpThread())
        conn->Close(err);
    else
        FPPostClose(conn->conn, err);
}

}  // namespace

MgErr FPServerConnection::SendPacket(FPMsgInfo* msg, int32_t atHead) {
    bool taken = false;
    return Queue(msg, atHead, &taken);
}

// *taken, not the result, tells the caller whether the queue took over what the message carries. A
// stalled client or a connection that may no longer send returns 0 with *taken false, and the
// caller must then dispose of its own data, as SendAttrVector does.
MgErr FPServerConnection::Queue(FPMsgInfo* msg, int32_t atHead, bool* taken) {
    *taken = false;
    int32_t const now = state;
    if (now == kConnClosing || now == kConnClosed)
        return ncConnClosedErr;
    FPSettings const& settings = GetFPSettings();
    if (!remoteDebug && (windowShut.Longer(settings.stallTimeoutMs) || writeStall.Longer(settings.stallTimeoutMs))) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "SendPacket: the client stopped taking messages, closing";
        CloseFromAnyThread(this, mgArgErr);
        return mgNoErr;
    }
    MgErr err = mgNoErr;
    {
        std::lock_guard<std::mutex> const hold(m_sendLock);
        if (!sendingAllowed)
            return mgNoErr;
        // Done before the close message is queued, so the removal cannot take that message as
        // well.
        if (msg->opCode == kFPServerClosePanel)
            writeQueue.RemoveVIRef(msg->viRefS, 1);
        ConnWriteQueElm* const elm = AllocNewQueElement(*msg);
        int32_t added = 0;
        if (!elm)
            err = mFullErr;
        else
            writeQueue.Enqueue(elm, 1, atHead, &added);
        *taken = elm != nullptr;
        // The count includes the message just added. With a limit of 500, the one that makes it
        // 500 stays queued, a close message follows it, and sendingAllowed turns later messages
        // away.
        if (added && !remoteDebug && writeQueue.Count() >= settings.queueLimit) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "SendPacket: " << settings.queueLimit << " messages queued, closing";
            FPMsgInfo close;
            InitMsgInfo(&close, kFPServerClose, 0, 0);
            if (ConnWriteQueElm* const last = AllocNewQueElement(close))
                writeQueue.Enqueue(last, 0, 0, nullptr);
            sendingAllowed = 0;
        }
    }
    // Runs after m_sendLock is released; that mutex is not recursive.
    if (err == mgNoErr)
        err = FPPWritePendingMsges(this);
    // Only a remote-debug connection is closed for a failure here; otherwise the error just goes
    // back to the caller.
    if (err != mgNoErr && remoteDebug)
        CloseFromAnyThread(this, err);
    return err;
}

MgErr FPServerConnection::FPWriteData() {
    MgErr const err = FPConnection::FPWriteData();
    if (err == ncInProgress) {
        // Starts the stall clock that Queue compares with stallTimeoutMs; WriteComplete stops it.
        writeStall.Begin();
        writePending = 1;
    }
    return err;
}

MgErr FPServerConnection::WriteComplete(MgErr err) {
    // Both marks are cleared before the base class runs, since a write started from there may set
    // them again.
    writePending = 0;
    writeStall.End();
    return FPConnection::WriteComplete(err);
}
