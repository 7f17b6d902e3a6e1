// The measurement-data classes: one per flavor of measurement data, which
// gives that kind's default value, data shape and conversions. The classes'
// own behaviour is not built yet; each stands in over the carried cluster
// its descriptor hands it, touching no byte beyond that cluster's data size.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/TD.h"

class TDR;

class MDTBuiltIn {
public:
    MDTBuiltIn(int32_t flavor, char const* name) : m_flavor(flavor), m_name(name) {}
    virtual ~MDTBuiltIn() = default;
    MDTBuiltIn(MDTBuiltIn const&) = delete;
    MDTBuiltIn& operator=(MDTBuiltIn const&) = delete;

    int32_t GetFlavor() const { return m_flavor; }
    char const* GetName() const { return m_name; }

    // The default value of the kind into data laid out by carried (mode 0:
    // data uninitialised). Here: the carried cluster's default data.
    virtual MgErr InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const;
    // The shape of the kind's values, laid out by the carried cluster. Here:
    // the carried cluster's.
    virtual int32_t DataShape(ShapeType shape, TDR const& carried) const;
    // 1 when the datum laid out by carried is the kind's default value.
    // Here: the carried cluster's default-value test.
    virtual int32_t IsDefaultMeasureData(void const* data, TDR const& carried) const;

private:
    int32_t m_flavor;
    char const* m_name;
};

// The class of a flavor: null for flavor 4, and, reported ("Bad flavor "),
// for one outside 1 to 20.
MDTBuiltIn* MDTClassFromFlavor(int32_t flavor);

// Copies a datum of srcFlavor laid out by srcCarried into one of dstFlavor
// laid out by dstCarried. A negative flavor is reported ("Outdated
// CopyConvertMeasureData call") and refused (1); into dynamic data through
// CopyConvertDynamicData. Here the rest copies only between the same flavor
// and layout of plain numbers; anything else is 53.
MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t mode,
                             TDR const& srcCarried, TDR const& dstCarried);
// Into or out of dynamic data (flavor 9; a negative kind is a plain type by
// its negated code). Not built yet: 53.
MgErr CopyConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t mode);
