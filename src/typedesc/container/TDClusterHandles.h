// The cluster handles: TDRCluster on an interned cluster, TDWCluster on a
// private one. Their elements are edited through TDWMultiContainer.
#pragma once

#include <cstdint>

#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDContainerHandles.h"

// The layout questions both cluster handles answer; 0 for a null handle or
// a multi container that is no cluster.
template <class Base>
class TDClusterReads : public Base {
public:
    using Base::Base;

    int32_t GetEltOffset(uint32_t i, int32_t mode) const {
        TDClusterImp const* const c = Cluster();
        return c ? c->GetEltOffset(i, mode) : 0;
    }
    // The base (an address or an offset) plus the default offset of element i.
    uintptr_t GetEltOffsetFrom(uint32_t i, uintptr_t base) const {
        TDClusterImp const* const c = Cluster();
        return c ? base + static_cast<uintptr_t>(c->GetEltOffset(i, 0)) : 0;
    }
    int32_t GetTotalEltCount() const {
        TDClusterImp const* const c = Cluster();
        return c ? c->GetTotalEltCount() : 0;
    }

protected:
    TDClusterImp* Cluster() const {
        TDImp* const imp = this->m_imp.get();
        return imp && imp->IsClusterObject() ? static_cast<TDClusterImp*>(imp) : nullptr;
    }
};

class TDWCluster;

class TDRCluster : public TDClusterReads<TDRMultiContainer> {
public:
    // A new empty cluster, named when the name is given and not empty.
    explicit TDRCluster(unsigned char const* name = nullptr);
    // A checked-in multi container (a cluster or a function signature).
    explicit TDRCluster(TDImpPtr const& td);
    // A checked-in cluster when check is nonzero.
    TDRCluster(TDImpPtr const& td, int32_t check);
    // The cluster of the flat descriptor (typedef wrappers skipped), checked
    // in; null for another code or bytes that do not hold a cluster.
    TDRCluster(TDIter flat, uint32_t options, uint32_t version);
    // The interned form of the writable handle's cluster.
    explicit TDRCluster(TDWCluster const& w);
};

class TDWCluster : public TDClusterReads<TDWMultiContainer> {
public:
    explicit TDWCluster(unsigned char const* name = nullptr);
    // A private multi container (a cluster or a function signature).
    explicit TDWCluster(TDImpPtr const& td);
    // A private cluster when check is nonzero.
    TDWCluster(TDR const& td, int32_t check);
    // A private clone of the read-only handle's cluster.
    explicit TDWCluster(TDRCluster const& r);
    TDWCluster(TDIter flat, uint32_t options, uint32_t version);
};
