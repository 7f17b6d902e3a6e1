// The class records of the object class table, as far as they are built:
// for each object class, the built-in table entry that holds its reference
// type and the class's name. One record per class.
#pragma once

#include <cstdint>

struct ZBObjRecord {
    int32_t tdEntry;
    char const* name;
};

inline constexpr int32_t kZBObjRecordCount = 233;

ZBObjRecord const* GetZBObjRecords();
