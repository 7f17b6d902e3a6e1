#include "server/tcp/client/PropAsyncRef.h"

#include <cinttypes>
#include <cstdio>

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/client/CliReplyReaders.h"
#include "server/tcp/client/ClientConnection.h"

static const char _rcsid_[] = "";

PropAsyncRef::PropAsyncRef(AppRefCore* owner_, uint32_t classId_, int32_t entryCount_, ZBObjParamRec* entries_,
                           VirtualInstrument* ownerVI)
    : PropAsyncRefBase(owner_, classId_, entryCount_, entries_), m_ownerVI(ownerVI) {}

void PropAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (!RecordResult(err, errText))
        return;
    // Valid while the callback runs.
    unsigned char text[256] = {};
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        error = CliRcvPropVector(c->peerVersion, static_cast<int32_t>(classId), entryCount, entries, &errorIndex,
                                 &entryError, text, owner ? owner->GetContext() : nullptr, c);
        errorText = text;
    }
    Notify();
    errorText = nullptr;
}

void PropAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char line[256];
    std::snprintf(line, sizeof line,
                  "... (PropAsyncRef continued)\n\t\tcbak=0x%0*" PRIxPTR "; erri=%4ld; ierr=%4ld\n\t\tnEnt=%4ld; "
                  "pVec=0x%0*" PRIxPTR,
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(GetCallback()),
                  static_cast<long>(errorIndex), static_cast<long>(entryError), static_cast<long>(entryCount),
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(entries));
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf) << line;
}
