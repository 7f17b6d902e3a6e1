// The VISA refnum calls of the VI server's C interface: the session of a
// refnum of a given type, its dispose, and refnums to names and back.
#pragma once

#include <cstdint>

#include "IO/instruments/VisaTypes.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

extern "C" {

// Instrument types ask the VISA records, user-defined ones the generic
// sessions.
MgErr VKindCookieToSesn(uint32_t refnum, ViSession* session, TDR const* type);
MgErr VKindDisposeSesn(TDR const* type, uint32_t* refnum);
// The refnum's resource name into *name.
MgErr VCookieToName(LStrHandle* name, uint32_t refnum);
// The refnum of the name, made when there is none; no name: refnum 0, 0.
MgErr VNameToCookie(LStrHandle name, TDR const* type, uint32_t* refnum);

}  // extern "C"
