/*
 * Serves generic refnum sessions: two functions are entered in the descriptor services by
 * InstallGenericSessionServices, and a third calls an external library to unregister events. The
 * descriptor functions clear session outputs or step a reader past class data. The unregistration
 * goes from the id to its class record, then to the entry point found there.
 */
#include "objmgr/GenericSessions.h"

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "objmgr/OMRCGenClassMgr.h"
#include "typedesc/core/TDServices.h"
#include "typedesc/refnum/TDUserDefinedRIDo.h"

static const char _rcsid_[] = "";

namespace {

void DisposeLStr(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

}  // namespace

MgErr GMCookieToSesn(MagicCookie_t, uint32_t* session, int32_t* found) {
    // Each output given is cleared even when the other is missing.
    if (session)
        *session = 0;
    if (found)
        *found = 0;
    return session && found ? mgNoErr : mgArgErr;
}

MgErr GMUnflattenRefnum(TDRUDRefnum const&, uint32_t*, BinDataReader* reader) {
    if (!reader)
        return mgArgErr;
    // The reads must keep this order and number, since they leave the reader just past the class
    // data for whatever is read next. Each string handle is disposed here.
    DisposeLStr(reader->ReadLStr());
    DisposeLStr(reader->ReadLStr());
    reader->ReadI32();
    DisposeLStr(reader->ReadLStr());
    return reader->GetError();
}

void InstallGenericSessionServices() {
    TDServices& s = GetTDServices();
    s.cookieToSession = GMCookieToSesn;
    s.unflattenRefnum = [](TDR const& type, uint32_t* refnum, BinDataReader* reader) {
        return GMUnflattenRefnum(TDRUDRefnum(type.GetTDImpPtr(), 1), refnum, reader);
    };
}

MgErr GMUnregisterEvents(uint32_t* session, TDROMId const& id, int32_t code, int32_t word) {
    if (!id.HasRIDo())
        return mgNoErr;
    if (!TDUserDefinedRIDoImp::IsUserDefinedKind(static_cast<uint16_t>(id.GetRIDoKind()))) {
        DebugStream("objmgr/GenericSessions", __LINE__, _rcsid_, kDWarn) << "Events are not valid for this refnum type";
        return mgNoErr;
    }
    RCGenSessionInfo* const record = RCGenKindRecordOf(id);
    if (!record) {
        DebugStream("objmgr/GenericSessions", __LINE__, _rcsid_, kDWarn)
            << "There is not enough information to complete event unregistration.";
        return mgNoErr;
    }
    void* entry = nullptr;
    // A failed lookup returns its error, while a lookup that succeeds without an entry point
    // counts as nothing to do.
    if (MgErr err = record->GetProc(kRCGenEventUnregProc, &entry))
        return err;
    if (!entry)
        return mgNoErr;
    uint32_t const word0 = session ? *session : 0;
    RCGenExtCodeCall const call;
    // The record's word decides the signature the pointer is cast to; it must match the library's
    // function, and word is passed only in the three-argument form.
    if (record->Word(RCGenWord::kEventCallConv))
        return reinterpret_cast<MgErr (*)(uint32_t, int32_t, int32_t)>(entry)(word0, code, word);
    return reinterpret_cast<MgErr (*)(uint32_t, int32_t)>(entry)(word0, code);
}
