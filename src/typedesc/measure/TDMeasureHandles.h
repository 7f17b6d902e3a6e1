// The read-only and writable handles of variants, external data and
// measurement data, and the handle levels of external data and measurement
// data that their kinds' handles stand on.
#pragma once

#include <cstdint>
#include <type_traits>

#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/measure/TDExtData.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDTimestamp.h"
#include "typedesc/measure/TDVariant.h"

struct TDExtDataTest {
    static bool Holds(TDImp const& td) { return td.IsExtData(); }
};

struct TDMeasureDataTest {
    static bool Holds(TDImp const& td) { return td.IsMDT(); }
};

// External data of any kind; GetExtDataTypeKind is 0 for a null handle.
template <class Base>
class TDExtDataHandle : public TDTestedHandle<Base, TDExtDataTest> {
public:
    using TDTestedHandle<Base, TDExtDataTest>::TDTestedHandle;

    int32_t GetExtDataTypeKind() const {
        auto const* ext = dynamic_cast<TDExtDataImp const*>(this->m_imp.get());
        return ext ? ext->GetExtDataTypeKind() : 0;
    }
};

using TDRExtData = TDExtDataHandle<TDRConst>;
using TDWExtData = TDExtDataHandle<TDW>;

// Measurement data of any flavor; every accessor answers 0 or a handle
// holding nothing for a null handle. Descriptors handed out are kept by the
// rule of the handle: interned ones by the read-only handle, private ones
// by the writable handle.
template <class Base>
class TDMeasureDataHandle : public TDTestedHandle<Base, TDMeasureDataTest> {
public:
    using TDTestedHandle<Base, TDMeasureDataTest>::TDTestedHandle;

    int32_t GetFlavor() const { return Imp() ? Imp()->GetFlavor() : 0; }
    MDTBuiltIn* GetFlavorInfo() const { return Imp() ? Imp()->GetFlavorInfo() : nullptr; }
    Base GetWaveformWave() const { return Base(Imp() ? Imp()->GetWaveformWave() : TDImpPtr(), 1); }
    using ClusterHandle = std::conditional_t<std::is_base_of_v<TDW, Base>, TDWCluster, TDRCluster>;
    // The carried cluster (null when there is none); the writable handle
    // gives a private copy of it.
    ClusterHandle GetClusterTD() const {
        if constexpr (std::is_base_of_v<TDW, Base>)
            return TDWCluster(TDR(Imp() ? Imp()->CloneClusterTD() : TDImpPtr(), 1), 1);
        else
            return TDRCluster(Imp() ? Imp()->GetClusterTDImp() : TDImpPtr(), 1);
    }

private:
    TDMeasureDataImp const* Imp() const { return dynamic_cast<TDMeasureDataImp const*>(this->m_imp.get()); }
};

using TDRMeasureData = TDMeasureDataHandle<TDRConst>;
using TDWMeasureData = TDMeasureDataHandle<TDW>;

using TDZBVariantKind = TDLeafKind<TDZBVariantImp, TDRConst, TDW>;
using TDRZBVariant = TDRKind<TDZBVariantKind>;
using TDWZBVariant = TDWKind<TDZBVariantKind>;

template <class Imp>
using TDExtDataLeafKind = TDLeafKind<Imp, TDRExtData, TDWExtData>;
using TDROleVariant = TDRKind<TDExtDataLeafKind<TDOleVariantImp>>;
using TDWOleVariant = TDWKind<TDExtDataLeafKind<TDOleVariantImp>>;
using TDRIDispatch = TDRKind<TDExtDataLeafKind<TDIDispatchImp>>;
using TDWIDispatch = TDWKind<TDExtDataLeafKind<TDIDispatchImp>>;
using TDRIUnknown = TDRKind<TDExtDataLeafKind<TDIUnknownImp>>;
using TDWIUnknown = TDWKind<TDExtDataLeafKind<TDIUnknownImp>>;

// A measurement-data kind whose handles stand on the measurement-data level.
template <class Imp>
using TDMeasureLeafKind = TDLeafKind<Imp, TDRMeasureData, TDWMeasureData>;

using TDTimestampKind = TDMeasureLeafKind<TDTimestampImp>;

// The read-only timestamp handle: a name given, even an empty one, becomes
// the descriptor's name attribute (the writable handle gives no name for an
// empty text, as every kind's handle does).
class TDRTimestamp : public TDRKind<TDTimestampKind> {
public:
    TDRTimestamp() = default;
    explicit TDRTimestamp(unsigned char const* name);
    TDRTimestamp(TDImpPtr const& td, int32_t check) : TDKindHandle(td, check) {}
    TDRTimestamp(TDIter flat, uint32_t version) : TDKindHandle(flat, version) {}
};

using TDWTimestamp = TDWKind<TDTimestampKind>;
