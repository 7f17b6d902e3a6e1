// The record of a refnum of an instrument (IVI, VISA) or user-defined
// refnum kind in the run-time refnum registry: one per resource name, shared
// by every refnum that names it. Refnums name it by a 32-bit id of the
// registry, never by its address.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/LStr.h"
#include "typedesc/refnum/TDOMIdHandles.h"

class ZBContext;

inline constexpr int32_t kRefObjIVIKind = 3;
inline constexpr int32_t kRefObjVisaKind = 4;
inline constexpr int32_t kRefObjUserKind = 5;

struct GenericRefObject {
    LStrHandle name = nullptr;
    int32_t kind = kRefObjUserKind;
    // The session block: the library's session word, null without a session.
    uint32_t* session = nullptr;
    // User-defined kinds: the kind's name (empty for 253 characters or more).
    LStrHandle className = nullptr;
    TDROMId objectId;
    int32_t cachedFlatSize = 0;
    // The handle the record owns, freed with it.
    LStrHandle keptData = nullptr;
    ZBContext* context = nullptr;
    // Instrument kinds: the opens of the record (1 when made) and the
    // instrument layer's own count; both change without the registry's lock.
    std::atomic<int32_t> openCount{1};
    std::atomic<int32_t> secondCount{0};
    GenericRefObject* parent = nullptr;
};
