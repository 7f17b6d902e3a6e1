// A queue or notifier: its ring buffer, its parked readers and writers, its
// lock, and the context and name it was created with.
#pragma once

#include <atomic>
#include <cstdint>

#include "exec/sync/MechBuffer.h"
#include "exec/sync/WaitNodeList.h"
#include "manager/report/LStr.h"

class ZBContext;

class MechUnit {
public:
    // Throws ZBExcept when the name or a lock cannot be had.
    MechUnit(ZBContext* context, LStrHandle const* name, int32_t initialSlots, int32_t maximum, TDR const& type,
             int32_t lossy);
    virtual ~MechUnit();
    MechUnit(MechUnit const&) = delete;
    MechUnit& operator=(MechUnit const&) = delete;

    // All elements into the output datum of the type; keep 1 leaves them.
    virtual MgErr GetAll(TDR const& type, void* output, int32_t keep) = 0;

    MechBuffer buffer;
    int32_t destroyed = 0;
    // Taken under the factory's unit-jar lock while the refnum is looked up;
    // given back without it (no look-up finds a unit whose count can reach 0).
    std::atomic<int32_t> useCount{1};
    // Bumped under the jar's lock before any refnum of the unit is disposed.
    std::atomic<uint32_t> refnumsGone{0};
    WaitNodeList readers;
    WaitNodeList writers;
    ThMutex lock = nullptr;
    ZBContext* context = nullptr;
    LStrHandle name = nullptr;  // null for an unnamed unit
    int32_t refnumCount = 1;
    uint32_t lastStamp = 0;     // last notification's number, or the last enqueue's mode
};

class QueueUnit final : public MechUnit {
public:
    using MechUnit::MechUnit;
    // The output is an array handle; an empty queue is no error.
    MgErr GetAll(TDR const& type, void* output, int32_t keep) override;
};

class NotifierUnit final : public MechUnit {
public:
    using MechUnit::MechUnit;
    // The notification, or the type's default value when there is none.
    MgErr GetAll(TDR const& type, void* output, int32_t keep) override;
};
