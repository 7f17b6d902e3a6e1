/*
 * Finishes a property request once its reply arrives. Finish records the result, reads the reply's
 * values into the entries, makes the object references among them local and then notifies the
 * waiting caller. That order matters: the callback must find finished values and no numbers that
 * belong to the other engine. The entries belong to the caller unless Own has given the reference
 * its own records.
 */
#include "server/tcp/client/PropAsyncRef.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "context/app/AppRefCore.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/client/CliReplyReaders.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/ProxifyObjRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "context/app/TargetRefRequests.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/dispatch/VIServerDispatch.h"

static const char _rcsid_[] = "";

namespace {

constexpr uint16_t kAppClass = 1;
constexpr uint16_t kProjectClass = 74;
constexpr uint16_t kTargetClass = 91;
// The entry carries its own descriptor flags in its extra word.
constexpr uint32_t kOwnFlagsRecord = 0x4;
// The property's value may hold object references.
constexpr uint64_t kMayHoldRefs = 0x400;

}  // namespace

PropAsyncRef::PropAsyncRef(AppRefCore* owner_, uint32_t classId_, int32_t entryCount_, ZBObjParamRec* entries_,
                           VirtualInstrument* ownerVI)
    : PropAsyncRefBase(owner_, classId_, entryCount_, entries_), m_ownerVI(ownerVI) {}

// The base class works through the entries pointer and the count, so both are set again from the
// moved vector. m_owned must not be resized afterwards, or entries would point into a freed
// buffer.
void PropAsyncRef::Own(std::vector<ZBObjParamRec> records) {
    m_owned = std::move(records);
    entries = m_owned.data();
    entryCount = static_cast<int32_t>(m_owned.size());
}

void PropAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    // When RecordResult answers false, the reply is not read and Notify is not called.
    if (!RecordResult(err, errText))
        return;
    // Valid while the callback runs.
    unsigned char text[256] = {};
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        // The reader's result becomes the error the callback sees, so a reply that arrived without
        // error but cannot be read still counts as failed.
        error = CliRcvPropVector(c->peerVersion, static_cast<int32_t>(classId), entryCount, entries, &errorIndex,
                                 &entryError, text, owner ? owner->GetContext() : nullptr, c);
        errorText = text;
        // Values are walked only after a complete read.
        if (error == mgNoErr)
            ProxifyValues(c);
    }
    Notify();
    // The text buffer ends with this call, so the pointer to it must not stay behind in the
    // object.
    errorText = nullptr;
}

void PropAsyncRef::ProxifyValues(ClientConnection* c) {
    auto const cls = static_cast<uint16_t>(classId);
    // With an owner VI any class qualifies; without one, only application, project and target
    // classes and those derived from them.
    bool const wanted = m_ownerVI || ZBObjClassIsA(cls, kAppClass) || ZBObjClassIsA(cls, kProjectClass) ||
                        ZBObjClassIsA(cls, kTargetClass);
    if (!wanted || !entries)
        return;
    // An owner that is no ProxyApp gives a null app here; ProxifyObjRef refuses such a context.
    ProxifyContext const context{dynamic_cast<ProxyApp*>(owner), m_ownerVI};
    for (int32_t i = 0; i < entryCount; ++i) {
        ZBObjParamRec& rec = entries[i];
        // Only entries that were read can hold values of the other engine, and the flag test
        // spares the walk for types that hold no references.
        if (!(rec.flags & ZBObjParamRec::kGet) || !(RecordFlags(rec) & kMayHoldRefs))
            continue;
        // The entries after a failed one are made local all the same: none
        // keeps a number of the other engine's.
        if (MgErr const err = ProxifyRecord(rec, context, c))
            DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf)
                << "PropAsyncRef::Finish:VisitAllObjRefs returned err " << err;
    }
}

uint64_t PropAsyncRef::RecordFlags(ZBObjParamRec const& rec) const {
    if (rec.flags & kOwnFlagsRecord)
        return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(rec.extra)));
    return ParamDescriptorFlags(static_cast<int32_t>(classId), rec);
}

void PropAsyncRef::DBPrint(char const* prefix) {
    AsyncRef::DBPrint(prefix);
    char line[256];
    // The pointer fields are two hex digits wide for each byte, so 16 digits with 8-byte pointers.
    std::snprintf(line, sizeof line,
                  "... (PropAsyncRef continued)\n\t\tcbak=0x%0*" PRIxPTR "; erri=%4ld; ierr=%4ld\n\t\tnEnt=%4ld; "
                  "pVec=0x%0*" PRIxPTR,
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(GetCallback()),
                  static_cast<long>(errorIndex), static_cast<long>(entryError), static_cast<long>(entryCount),
                  static_cast<int>(2 * sizeof(void*)), reinterpret_cast<uintptr_t>(entries));
    DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf) << line;
}
