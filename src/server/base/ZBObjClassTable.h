// The object info table of the class table (by class id: its parent class
// and whether it is a control class) and the class relation. Ids above
// 16383 are the second range. Classes can be registered beside the table
// while no reference type is compared (in tests).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// A class without a parent names this one.
inline constexpr uint16_t kZBObjNoParent = 0;
inline constexpr uint32_t kZBObjInfoControl = 0x1;

// One record as stored, 20 bytes.
struct ZBObjInfo {
    uint16_t classId;
    uint16_t parentId;
    uint16_t reserved1;
    uint16_t reserved2;
    uint32_t flags;  // word 2; bit 0 a control class
    uint32_t reserved3;
    uint32_t reserved4;
};
static_assert(sizeof(ZBObjInfo) == 20);

// Sorted by class id and ended by an all-zero record.
inline constexpr int32_t kZBObjInfoCount = 255;
extern ZBObjInfo const gZBObjInfo[kZBObjInfoCount];

// A class registered beside the table.
struct ZBObjClassEntry {
    uint16_t classId;
    uint16_t parentId;
    uint32_t flags;
};

// The record of the class (a registered one first); null when there is
// none.
ZBObjInfo const* GetZBObjInfos(uint16_t classId);
// The class is a or descends from b: a equals b, or b's row is on the
// parent chain of a's row (an unclaimed id is Generic's, id 0 none).
bool ZBObjClassIsA(uint16_t a, uint16_t b);
// Bit 0 of the class's record; false without one.
bool ZBObjInfoIsControl(uint16_t classId);
// False for the classes whose references carry no strict type (the
// application, project, scene and a few others) and their descendants.
bool IsNonProjectZBObjClass(uint16_t classId);

// Registers a class or replaces its registration; 1 for class id 0.
MgErr AddZBObjClass(ZBObjClassEntry const& entry);
// Drops the registration of a class; the table's records stay.
void RemoveZBObjClass(uint16_t classId);

// Enters the queries in the descriptor services and the class table and
// its queries in the object managers' services.
void InstallZBObjClassServices();
