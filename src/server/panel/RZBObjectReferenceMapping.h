// The pairing of local object references with what the peer knows of the
// same objects: the peer's reference (0 while unresolved) and the recipe
// from which the object can be reached again. Each call holds the mapping's
// lock: execution threads release references while the host channel reads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "context/app/AppRefCookies.h"
#include "manager/text/GnrcList.h"

struct ZBObjReferenceInfo {
    ZBObjReference_t local;
    uint32_t remote;
    // The recipe, copied as it is: the object's data space (a pointer here),
    // three words of the object, 0 and its kind.
    void* dataSpace;
    int32_t words[3];
    int32_t zero;
    int32_t kind;
};

class RZBObjectReferenceMapping {
public:
    RZBObjectReferenceMapping();
    virtual ~RZBObjectReferenceMapping();
    RZBObjectReferenceMapping(RZBObjectReferenceMapping const&) = delete;
    RZBObjectReferenceMapping& operator=(RZBObjectReferenceMapping const&) = delete;

    // Results: 0 success, 1 failure or not found.
    // Records the peer's reference of a local VI reference.
    virtual int32_t AddVIRefPair(VIReference_t local, VIReference_t remote);
    virtual int32_t AddZBObjRefPair(ZBObjReference_t local, uint32_t remote);
    virtual int32_t NElts() const;
    virtual int32_t Add(ZBObjReferenceInfo const& info);
    virtual int32_t Delete(ZBObjReference_t local);
    virtual int32_t AssociateRemoteRefWithLocalRef(ZBObjReference_t local, uint32_t remote);
    virtual int32_t AssociateLocalRefWithRemoteRef(ZBObjReference_t local, uint32_t remote);
    virtual void UnresolveAll();
    virtual int32_t GetNext(ZBObjReferenceInfo* out);
    virtual int32_t GetByRemote(uint32_t remote, ZBObjReferenceInfo* out) const;
    virtual int32_t GetRemoteRefOrRecipe(ZBObjReference_t local, uint32_t* remote, ZBObjReferenceInfo* out) const;
    virtual ZBObjReferenceInfo* GetNthElt(int32_t n) const;
    virtual int32_t DeleteNth(int32_t n);

    // The peer's reference recorded for the local VI reference; 0 for none.
    VIReference_t RemoteVIRef(VIReference_t local) const;
    // The index of the last element with that local reference, or -1.
    int32_t LastIndexOf(ZBObjReference_t local) const;

private:
    template <class Pred>
    int32_t FirstIndex(Pred pred) const;

    mutable std::recursive_mutex m_lock;
    GnrcList m_list;
    std::map<VIReference_t, VIReference_t> m_viRefs;
};

// The process-wide mapping of the host-target protocol: made by the target's
// start-up when remote panels are allowed, deleted at protocol shutdown;
// null until then.
extern RZBObjectReferenceMapping* gEZBObjRefMapping;
// Held while gEZBObjRefMapping is used from a thread, made or deleted.
std::mutex& EZBObjRefMappingLock();
