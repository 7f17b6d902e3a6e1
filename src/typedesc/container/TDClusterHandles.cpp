/*
 * Supplies both cluster handles with their descriptor. A TDRCluster made from a name, flat bytes
 * or a writable handle interns the cluster through CheckInTD, while a TDWCluster made from a name
 * or flat bytes keeps it unshared. Constructors that take an existing descriptor pass it on
 * without interning or cloning it.
 */
#include "typedesc/container/TDClusterHandles.h"

#include <new>

#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace {

TDImpPtr NewCluster(unsigned char const* name) {
    TDImpPtr td(new (std::nothrow) TDClusterImp(gNullNameImpPtr, gNullTypedefImpPtr));
    if (td && name && name[0])
        td->SetName(reinterpret_cast<char const*>(name));
    return td;
}

TDImpPtr Interned(TDImpPtr const& td) {
    return td ? CheckInTD(td.get()) : TDImpPtr();
}

bool IsCluster(TDImpPtr const& td) {
    return td && TDClassTest<TDClusterImp>::Holds(*td);
}

}  // namespace

TDRCluster::TDRCluster(unsigned char const* name) : TDClusterReads(Interned(NewCluster(name)), 1) {}

TDRCluster::TDRCluster(TDImpPtr const& td) : TDClusterReads(td, 1) {}

// The kind is tested only when check is nonzero; a zero check and a failed test both reach the
// base as 0.
TDRCluster::TDRCluster(TDImpPtr const& td, int32_t check) : TDClusterReads(td, check && IsCluster(td), 0) {}

TDRCluster::TDRCluster(TDIter flat, uint32_t options, uint32_t version)
    : TDClusterReads(Interned(LeafThroughFactory<TDClusterImp>(flat, options, version)), 1) {}

TDRCluster::TDRCluster(TDWCluster const& w) : TDRCluster(Interned(w.GetTDImpPtr()), 1) {}

TDWCluster::TDWCluster(unsigned char const* name) : TDClusterReads(NewCluster(name), 1) {}

TDWCluster::TDWCluster(TDImpPtr const& td) : TDClusterReads(td, 1) {}

TDWCluster::TDWCluster(TDR const& td, int32_t check)
    : TDClusterReads(td.GetTDImpPtr(), check && IsCluster(td.GetTDImpPtr()), 0) {}

// If the clone comes back null, IsCluster refuses it and the base receives a check of 0.
TDWCluster::TDWCluster(TDRCluster const& r) : TDWCluster(TDR(CloneTD(r.GetTDImpPtr().get()), 1), 1) {}

TDWCluster::TDWCluster(TDIter flat, uint32_t options, uint32_t version)
    : TDClusterReads(LeafThroughFactory<TDClusterImp>(flat, options, version), 1) {}
