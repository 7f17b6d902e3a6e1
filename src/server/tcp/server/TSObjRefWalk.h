// The object references inside a value, found by its type: clusters element
// by element, arrays element by element, and refnums of the object-reference
// kind holding a reference; and the registering of those a server hands a
// client with the client's connection.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ConnInfo;

// Called with the address of a reference's value, the refnum's type, the
// walk's context and connection; a result other than 0 ends the walk.
using TSObjRefVisitor = MgErr (*)(void* ref, TDR const& type, void* context, ConnInfo* conn);

// The first result other than 0 of the visitor; 42 for an array whose
// dimensions give a negative count. With typesOnly and no data, each array
// is walked once without data and the visitor gets a null value for every
// object-reference refnum.
MgErr VisitAllObjRefs(TDR const& type, void* data, TSObjRefVisitor visit, void* context, ConnInfo* conn,
                      int32_t typesOnly);

// Appends the reference to the server connection's list of its class: VI
// (2), project (74), target (91), application (1) or object references;
// 2 when the list cannot grow, 1 without a server connection.
MgErr ServerRetainObjRef(void* ref, TDR const& type, void* context, ConnInfo* conn);
