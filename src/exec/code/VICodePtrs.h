// The table of code procedures at the start of every data space, in slot
// order. Every procedure takes the data-space header first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/ProcessorGlue.h"

class VirtualInstrument;

struct VICodePtrs {
    uintptr_t (*run)(DSHeader* ds, QElement* element);  // a resume address or a small status
    QElement* (*retry)(DSHeader* ds);
    QElement* (*resume)(DSHeader* ds);
    uintptr_t (*reset)(DSHeader* ds, QElement* element);  // the element, or the removal's answer
    void (*dispose)(DSHeader* ds);
    MgErr (*init)(DSHeader* ds);
    MgErr (*load)(DSHeader* ds);
    MgErr (*save)(DSHeader* ds);
    MgErr (*errorStop)(DSHeader* ds, int32_t node, MgErr err, VirtualInstrument* vi);
    MgErr (*constant)(DSHeader* ds);
    int32_t (*compare)(DSHeader* ds);
    MgErr (*dcoDflt)(DSHeader* ds, int32_t dcoIndex, int32_t mode);
    MgErr (*setAllDflts)(DSHeader* ds, int32_t mode);
    MgErr (*dcoCopy)(DSHeader* ds, DCORecord* dco, void* source, void* destination);
    MgErr (*dcoCopyToOp)(DSHeader* ds, int32_t dcoIndex, void* value);
    MgErr (*dcoCopyFrOp)(DSHeader* ds, int32_t dcoIndex, void* value);
    CompiledCodeProc codeEntry;
    void (*initCodePtrs)(DSHeader* ds);
    void (*reserveUnreserve)(DSHeader* ds);
    void (*go)(DSHeader* ds);
};

inline constexpr size_t kVICodePtrsSlots = 20;
static_assert(sizeof(VICodePtrs) == kVICodePtrsSlots * sizeof(void*), "twenty pointer-sized slots");
