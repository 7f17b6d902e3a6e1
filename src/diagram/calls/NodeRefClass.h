// The reference classes the VI-server nodes tell apart, first match
// winning: VI, project item, target, application, any other object; and a
// node's reference of all ones made the caller's own.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

enum class NodeRefClass { kVI, kProject, kTarget, kApp, kObject };

inline constexpr int32_t kAppRefClass = 1;
inline constexpr int32_t kVIRefClass = 2;

NodeRefClass NodeRefClassOf(int32_t classId);

// The reference a property or method node works on: ref itself, or for all
// ones the calling VI's own reference (kVI), the caller's application
// (kApp) or the implicit reference of the caller's control uid (kObject).
MgErr ResolveNodeRef(NodeRefClass cls, uint32_t ref, VirtualInstrument* caller, int32_t uid, uint32_t* out);
