// Clusters built for the tests through their handles, from element handles.
#pragma once

#include <initializer_list>

#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/container/TDContainers.h"
#include "typedesc/numeric/TDNumeric.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

// A private cluster of the elements, named when a name is given.
inline TDWCluster PrivateCluster(std::initializer_list<TDR> elts, char const* name = nullptr) {
    TDWCluster w(U(name));
    for (TDR const& e : elts)
        w.AppendEltTD(e);
    return w;
}

// The interned cluster of the elements.
inline TDRCluster ClusterOf(std::initializer_list<TDR> elts, char const* name = nullptr) {
    return TDRCluster(PrivateCluster(elts, name));
}

// An interned plain block of the size, built through its handles: the flat
// and saved readers refuse sizes from 0x80000000 on.
inline TDR BlockOfSize(uint32_t size) {
    TDWBlock w;
    w.SetSize(size);
    return w.CheckIn();
}

inline TDClusterImp* ClusterImp(TDR const& td) {
    return dynamic_cast<TDClusterImp*>(td.GetTDImpPtr().get());
}
