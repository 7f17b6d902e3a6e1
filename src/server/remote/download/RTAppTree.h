// The VIs and libraries that make up an application, walked through the
// references of a caller to its subVI ('BSVI'), of a static VI reference
// ('BSVR'), of a VI to its library ('VILB') and of a sub-library to its
// library ('SBLB'): up to every downloadable object that refers to an
// object, or down to every one it refers to.
#pragma once

#include <cstdint>
#include <vector>

class LinkObj;
class VirtualInstrument;

// MarkAppRefers: appends the object and each referring object not yet in
// marked, in the order found; the number added. Without an object: the
// report, 0.
int32_t MarkAppRefers(LinkObj* obj, std::vector<LinkObj*>* marked);

// MarkApp: appends the object and each downloadable object it refers to,
// not yet in marked, in the order found (a subVI's reference of kind 'POLY'
// or 'ZBCC' is not followed); the number added. A VI that has callers
// other than proxies, given as the start, is walked through without being
// added: its callers' walks add it. Without an object: the report, 0.
int32_t MarkApp(LinkObj* obj, std::vector<LinkObj*>* marked);

// The VI's callers that are not proxies (types 8 and 9).
int32_t CountRealCallers(VirtualInstrument const* vi);
