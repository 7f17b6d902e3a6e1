/*
 * Splits the VI server's calls by the refnum's type descriptor: VISA and IVI refnums go to the
 * VISA session records, other types to the generic sessions, while names are exchanged with the
 * refnum registry.
 */
#include "IO/instruments/VisaServerInterface.h"

#include "IO/instruments/VisaNames.h"
#include "IO/instruments/VisaSessions.h"
#include "execsupp/values/RefObjList.h"
#include "objmgr/sessions/GenericSessions.h"
#include "objmgr/sessions/RefObjRegistry.h"
#include "typedesc/refnum/TDIORefnumKinds.h"

namespace {

// A null descriptor counts as an instrument, so callers without a type reach the VISA records.
bool Instrument(TDR const* type) {
    return !type || type->IsVisaRef() || type->IsIVIRef();
}

}  // namespace

extern "C" {

MgErr VKindCookieToSesn(uint32_t refnum, ViSession* session, TDR const* type) {
    if (Instrument(type))
        return VCookieToSesn(refnum, session);
    if (!session)
        return mgArgErr;
    int32_t found = 0;
    return GMCookieToSesn(refnum, session, &found);
}

MgErr VKindDisposeSesn(TDR const* type, uint32_t* refnum) {
    if (!refnum)
        return mgArgErr;
    return Instrument(type) ? VDisposeSesn(*refnum) : GMDisposeSesn(*refnum);
}

MgErr VCookieToName(LStrHandle* name, uint32_t refnum) {
    return CopyRsrcObjNameToStr(&refnum, name, -1);
}

MgErr VNameToCookie(LStrHandle name, TDR const* type, uint32_t* refnum) {
    if (!refnum)
        return mgArgErr;
    *refnum = 0;
    if (VLStrText(name).empty())
        return mgNoErr;
    // Without a descriptor the name is looked up, or added, as a VISA refnum.
    return RefObjFindOrAdd(name, refnum, type ? *type : TDR(TDRVisaRefnum()), false, true, nullptr);
}

}  // extern "C"
