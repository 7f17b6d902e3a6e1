// The object class table of the VI server, as far as it is built: the
// classes that reference types name, each with its parent class and whether
// it is a control class. Ids above 16383 are the second range. The table can
// be extended while no reference type is compared (at start-up, in tests).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// A class without a parent names this one.
inline constexpr uint16_t kZBObjNoParent = 0;
inline constexpr uint32_t kZBObjInfoControl = 0x1;

struct ZBObjInfo {
    uint16_t classId;
    uint16_t parentId;
    uint32_t flags;
};

// The record of the class; null when there is none.
ZBObjInfo const* GetZBObjInfos(uint16_t classId);
// The class is a or descends from b; false when either has no record.
bool ZBObjClassIsA(uint16_t a, uint16_t b);
// Bit 0 of the class's record; false without one.
bool ZBObjInfoIsControl(uint16_t classId);
// False for the classes whose references carry no strict type (the
// application, project, scene and a few others) and their descendants.
bool IsNonProjectZBObjClass(uint16_t classId);

// Adds or replaces the record of a class; 1 for class id 0.
MgErr AddZBObjClass(ZBObjInfo const& info);
// Removes the record of a class added by AddZBObjClass or built in.
void RemoveZBObjClass(uint16_t classId);

// Enters the queries in the descriptor services and the class relation in
// the object managers' services.
void InstallZBObjClassServices();
