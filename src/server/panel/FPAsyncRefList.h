// The pending front-panel requests of one connection. Each reference is
// named on the wire by a 32-bit id from a process-wide table, so that an
// answer naming an id this list does not hold (forged, stale or another
// connection's) finds nothing.
#pragma once

#include <cstdint>

#include "manager/text/GnrcList.h"

class FPAsyncRef;
class VirtualInstrument;

class FPAsyncRefList {
public:
    FPAsyncRefList();
    virtual ~FPAsyncRefList();
    FPAsyncRefList(FPAsyncRefList const&) = delete;
    FPAsyncRefList& operator=(FPAsyncRefList const&) = delete;

    // Appends ref (the storage made when the constructor could not); its
    // id, or 0 when it cannot be held.
    uint32_t Add(FPAsyncRef* ref);
    // Takes ref out of the list: true when it was there.
    bool Remove(FPAsyncRef* ref);
    // The reference of an id the list holds, taken out; null otherwise.
    FPAsyncRef* Take(uint32_t id);
    // The id of a reference in the list, or 0.
    uint32_t IdOf(FPAsyncRef* ref) const;
    int32_t Count() const;
    FPAsyncRef* Nth(int32_t i) const;
    // Newest first, only vi's references when vi is given: each is taken
    // out, finished and deleted. 1 when one cannot be taken out (the walk
    // stops there), else 0.
    int32_t FinishAll(VirtualInstrument* vi);

private:
    struct Elt {
        FPAsyncRef* ref;
        uint32_t id;
    };
    int32_t IndexOf(FPAsyncRef* ref) const;
    bool DeleteAt(int32_t index, Elt* out);

    GnrcList m_list;
};
