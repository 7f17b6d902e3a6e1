// What a host-target protocol holds for a later request: a typed value (its
// data with the type's default, an index, a count and two flags) and a
// path.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct Path_t;

class RTPendingValue {
public:
    RTPendingValue() = default;
    ~RTPendingValue() { Clear(); }
    RTPendingValue(RTPendingValue const&) = delete;
    RTPendingValue& operator=(RTPendingValue const&) = delete;

    // Needs a type, count > 0, index >= 0 and a nonzero first flag (else 1,
    // nothing changed); an earlier value is freed first. The data is the
    // type's default: 2 when memory runs out.
    MgErr Set(TDR const& type, int32_t index, int32_t count, int32_t flag, int32_t flag2);
    // The data, or null.
    void* Get() const { return m_data ? *m_data : nullptr; }
    void ReadBack(int32_t* index, int32_t* count, int32_t* flag, int32_t* flag2) const;
    // Frees the data through its type; the index becomes -1.
    void Clear();

private:
    DSHandle m_data = nullptr;
    int32_t m_index = -1;
    int32_t m_count = 0;
    int32_t m_flags[2] = {};
    TDR m_type = gNullTD;
};

class RTPathSlot {
public:
    RTPathSlot() = default;
    ~RTPathSlot() { Clear(); }
    RTPathSlot(RTPathSlot const&) = delete;
    RTPathSlot& operator=(RTPathSlot const&) = delete;

    // Keeps a copy of the path (null clears): 0, or the copy's error with
    // the slot left empty.
    MgErr Set(Path_t** path);
    Path_t** Get() const { return m_path; }
    void Clear();

private:
    Path_t** m_path = nullptr;
};
