// The object class table: one record per class with the built-in entry of
// its refnum type, its property and method descriptor tables, the selector
// bases of both and its parent row.
#pragma once

#include <cstdint>

// Descriptor flags of the low word.
enum : uint32_t {
    kZBDescRunsUnreserved = 0x1,
    kZBDescNotRemote = 0x8,
    kZBDescRootLoop = 0x20,
    kZBDescRetainRefs = 0x400,
    kZBDescAlwaysPost = 0x2000,
    kZBDescWhileVIFlag = 0x400000,
    kZBDescSerialized = 0x20000000
};

struct ZBPropInfo {
    int32_t typeIndex;  // -1: a hole, no property of this selector
    uint32_t reserved;
    uint32_t flagsHi;
    uint32_t flagsLo;
    uint32_t access;  // 0 read only, 1 read and write, 4
    uint32_t reserved2;
};

struct ZBMethParmInfo {
    int32_t typeIndex;   // 0: no value
    uint32_t direction;  // 1 in, 2 out, 3 in and out
};

struct ZBMethInfo {
    uint32_t flagsHi;
    uint32_t flagsLo;
    uint32_t paramCount;  // entry 0 the return value
    uint32_t optionalCount;
    ZBMethParmInfo const* params;
    uint32_t reserved;
};

struct ZBObjRecord {
    int32_t tdEntry;  // built-in entry of the class's refnum type
    uint32_t propCount;
    int32_t propBase;  // -1: none
    ZBPropInfo const* props;
    uint32_t methCount;
    int32_t methBase;  // -1: none
    ZBMethInfo const* meths;
    int32_t parent;  // row, -1 for a root
    char const* name;
};

inline constexpr int32_t kZBObjRecordCount = 233;

extern ZBObjRecord const gZBObjs[kZBObjRecordCount];
extern int32_t const gNumZBObjs;

ZBObjRecord const* GetZBObjRecords();
