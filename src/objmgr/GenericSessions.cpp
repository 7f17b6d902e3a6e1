#include "objmgr/GenericSessions.h"

#include "manager/format/BinDataReader.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/core/TDServices.h"

namespace {

void DisposeLStr(LStrHandle h) {
    if (h)
        DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

}  // namespace

MgErr GMCookieToSesn(MagicCookie_t, uint32_t* session, int32_t* found) {
    if (session)
        *session = 0;
    if (found)
        *found = 0;
    return session && found ? mgNoErr : mgArgErr;
}

MgErr GMUnflattenRefnum(TDRUDRefnum const&, uint32_t*, BinDataReader* reader) {
    if (!reader)
        return mgArgErr;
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
