// The records a front-panel heap keeps among its volatile fields, each able
// to print itself; the parent record of a heap shown inside another heap's
// panel is one.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

class VolatileField {
public:
    virtual ~VolatileField() = default;
    // Appends the record's fields to the text, after "label:" and a line
    // break when a label (a C string) is given.
    virtual void PrintFieldInfo(LStrHandle text, unsigned char const* label) const = 0;
};

// The parent heap and the parent object's id.
class ParentRec : public VolatileField {
public:
    ParentRec() = default;
    ParentRec(UHandle heap, int32_t object) : mParentHeap(heap), mParentObj(object) {}
    void PrintFieldInfo(LStrHandle text, unsigned char const* label) const override;

    UHandle mParentHeap = nullptr;
    int32_t mParentObj = 0;
};
