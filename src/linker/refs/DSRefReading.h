// What the data-space reference kinds share: the type tests and refee test
// of one kind, the reading of a saved reference into the refer's existing
// reference or a new one, and the find-or-add of one offset.
#pragma once

#include <cstdint>

#include "linker/linkclass/DataSpaceLinkRef.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/registry/LinkRefRegistry.h"

class DSLinkObj;
class LinkRefSaveInfo;
class VirtualInstrument;
class ZBDataReader;

// One kind: its code, and the link-object kind its refee must inherit from.
template <uint32_t Code, uint32_t RefeeKind>
class DSKindLinkRef : public DataSpaceRefeeLinkRef {
public:
    static constexpr uint32_t kCode = Code;

    // The kind's code, 'DSLR' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override {
        return code == Code || DataSpaceRefeeLinkRef::InheritsFrom(code);
    }
    uint32_t GetType() const override { return Code; }
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override {
        if (!candidate || !candidate->InheritsFrom(RefeeKind))
            return kLinkRefNoMatch;
        return DataSpaceRefeeLinkRef::LinkObjMatch(candidate, ls);
    }

protected:
    using DataSpaceRefeeLinkRef::DataSpaceRefeeLinkRef;
};

// How one kind reads its saved reference.
struct DSRefReadRules {
    uint32_t code;
    LinkRefSaveInfoReadProc read;
    // The identity takes the record's path (else none).
    bool pathFromRecord;
    // A record without offsets makes nothing.
    bool needsOffsets;
    // Adjusts the identity before the lookup; may be null.
    MgErr (*prepare)(LinkRefSaveInfo const& record, LinkIdentity* id, LinkObj* refer);
    // A new reference of the kind with the identity and offsets.
    DataSpaceLinkRef* (*make)(LinkIdentity const& id, DSLinkObj* refer, LinkRefSaveInfo const& record);
    // Takes what the record adds into an existing reference before the
    // duplicate report; may be null.
    void (*takeRecord)(DataSpaceLinkRef* ref, LinkRefSaveInfo const& record);
    // After the completion of a new reference (created) or the merge into an
    // existing one, with that result; the result of the read. May be null.
    MgErr (*finish)(DataSpaceLinkRef* ref, bool created, MgErr completed);
};

// Reads the record; then the refer's reference of the kind with an equal
// identity takes the record's offsets ("Purging redundant " at level 2,
// result 0), or a new reference is made and completed with its refee
// loaded. A refer that is not a data-space object makes nothing
// (mgArgErr after the record was read).
MgErr UnFlattenDataSpaceRef(DSRefReadRules const& rules, ZBDataReader* reader, LinkObj* refer, LoadState* ls);

// The refer's reference of the kind to the identity gets the offset (*err
// 0); else a new one of that one offset, completed (with its refee loaded
// when load is nonzero), *err the completion's result. Null with *err when
// none could be made. *created (when given) tells whether it is new.
DataSpaceLinkRef* FindOrAddDataSpaceRef(MgErr* err, uint32_t code, LinkIdentity const& id, LinkObj* refer,
                                        int32_t offset, int32_t load,
                                        DataSpaceLinkRef* (*make)(LinkIdentity const& id, DSLinkObj* refer,
                                                                  GenericList<int32_t> const& offsets),
                                        bool* created = nullptr);

// The referring VI of an unpatched reference is marked changed unless it is
// broken (the reference kinds whose refee is loaded).
void MarkUnpatchedRefer(DataSpaceLinkRef* ref);
// The owning VI of the referring data space.
VirtualInstrument* ReferringVI(DataSpaceLinkRef const* ref);
