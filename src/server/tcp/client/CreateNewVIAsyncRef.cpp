#include "server/tcp/client/CreateNewVIAsyncRef.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "manager/report/DebugStream.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetVIRefRequest.h"
#include "server/tcp/client/ProxyCalleeVIRef.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kMismatchErr = 42;
constexpr int32_t kLongNamesAbove = 10;

// The qualified name at the reader of the body's bytes: a long string
// (its count word, then the bytes) or a Pascal string, within the body.
bool ReadName(TCPPacketInflateHelper& r, unsigned char const* body, int32_t peerVersion, std::string* out) {
    int32_t n = 0;
    if (peerVersion > kLongNamesAbove) {
        if (!TSReadInt(r, &n))
            return false;
    } else {
        if (TSRemaining(r) < 1)
            return false;
        n = body[r.Offset()];
        r.SetOffset(r.Offset() + 1);
    }
    if (n < 0 || n > TSRemaining(r))
        return false;
    out->assign(reinterpret_cast<char const*>(body + r.Offset()), static_cast<size_t>(n));
    r.SetOffset(r.Offset() + n);
    return true;
}

// The name's parts between its ':'; 42 for a part longer than a name can
// be, which cut short would name another VI.
MgErr Split(std::string const& text, CPStrList* names) {
    size_t start = 0;
    for (;;) {
        size_t const end = text.find(':', start);
        std::string const part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        unsigned char p[256];
        if (part.size() >= sizeof p)
            return kMismatchErr;
        p[0] = static_cast<unsigned char>(part.size());
        part.copy(reinterpret_cast<char*>(p + 1), p[0]);
        if (MgErr const err = names->Insert(p, -1))
            return err;
        if (end == std::string::npos)
            return mgNoErr;
        start = end + 1;
    }
}

}  // namespace

void CreateNewVIAsyncRef::UserCancel() {
    CancelCallback();
    aRef = kNoRefCookie;
}

void CreateNewVIAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (!RecordResult(err, errText))
        return;
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        TCPPacketInflateHelper r(nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                                 static_cast<int32_t>(c->header.length));
        int32_t server = 0;
        std::string text;
        auto const reply = static_cast<uint32_t>(gMsgProp[kTSCreateNewVISend].replyId);
        if (c->header.msgId != reply || !c->receiveBuffer || !TSReadInt(r, &server) || server == 0 ||
            !ReadName(r, *c->receiveBuffer, c->peerVersion, &text)) {
            error = kMismatchErr;
        } else {
            VIRef* ref = nullptr;
            error = Split(text, &name);
            if (error == mgNoErr)
                error = NewProxyCalleeVIRef(aRef, name, TDR(), true, &ref);
            if (error == mgNoErr && (error = c->refPairs.vis.AddPair(ref->cookie, static_cast<uint32_t>(server)))) {
                VIRefRelease(ref->cookie);
                ref = nullptr;
            }
            vRef = ref ? ref->cookie : 0;
            if (!ref)
                TSSendMessage(c, kTSReleaseRef, static_cast<uint32_t>(server), nullptr);
        }
    }
    Notify();
    errorText = nullptr;
}

void CreateNewVIAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    std::string const joined = JoinedName(name);
    char line[160];
    std::snprintf(line, sizeof line, "... (CreateNewVIAsyncRef continued)\n\t\tcbak=0x%0*" PRIxPTR
                  "; aRef=0x%08lx; vRef=0x%08lx; name=",
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(GetCallback()),
                  static_cast<unsigned long>(aRef), static_cast<unsigned long>(vRef));
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf) << (line + joined).c_str();
}
