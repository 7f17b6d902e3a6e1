// The object references of panels that front-panel clients may hold: one
// mapping per server connection and one for the process, so that a
// released reference leaves every mapping.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class Connection;
class RZBObjectReferenceMapping;
class VirtualInstrument;
struct ZBObjReferenceInfo;

// A server connection's mapping, known to the table until it goes.
void FPRegisterConnectionMapping(Connection* conn, RZBObjectReferenceMapping* mapping);
void FPUnregisterConnectionMapping(Connection* conn);
RZBObjectReferenceMapping* FPConnectionMapping(Connection* conn);
// The process mapping; null until first used.
RZBObjectReferenceMapping* FPProcessMapping();

// Adds info unless the mapping already has its cookie: 0, or 1.
MgErr FPAddToConnection(Connection* conn, ZBObjReferenceInfo const& info);
// Adds info unless the process mapping has its cookie: 0, or 2 when the
// mapping cannot be made.
MgErr FPAddToProcess(ZBObjReferenceInfo const& info);
// Publishes an object of a VI to the process and to the connection of every
// remote-panel observer of the VI.
void FPPublishObjRef(VirtualInstrument* vi, int32_t uid, int32_t classId, int32_t index, int32_t kind,
                     ZBObjReference_t cookie);
// Removes every element of the cookie from each mapping: 0.
MgErr FPForgetObjRef(ZBObjReference_t cookie);
// Drops the process mapping (at quit and between tests).
void FPDisposeProcessMapping();

