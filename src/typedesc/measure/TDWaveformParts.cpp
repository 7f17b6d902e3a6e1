/*
 * Builds the waveform clusters from the inside out: leaves from their codes, then arrays and
 * clusters over them, each passing through one naming step. Failure travels as null instead of an
 * error code, so callers test only the final pointer.
 */
#include "typedesc/measure/TDWaveformParts.h"

#include <algorithm>
#include <new>
#include <utility>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/core/descriptor/TDFactory.h"
#include "typedesc/measure/TDVariant.h"

namespace measure {

namespace {

constexpr uint8_t kBooleanCode = 0x21;
constexpr uint8_t kInt32Code = 0x03;
constexpr uint8_t kStringCode = 0x30;
constexpr uint8_t kUInt8Code = 0x05;
constexpr uint8_t kUInt32Code = 0x07;

}  // namespace

TDImpPtr NamedPartTD(TDImpPtr td, char const* name) {
    if (td && name)
        td->SetName(name);
    return td;
}

TDImpPtr NewPartTD(uint8_t code, char const* name) {
    return NamedPartTD(NewTDForSavedCode(code), name);
}

TDImpPtr NewArrayPartTD(TDImpPtr const& elt, std::vector<int32_t> dims, char const* name) {
    return NamedPartTD(
        TDImpPtr(new (std::nothrow) TDArrayImp(elt, std::move(dims), gNullNameImpPtr, gNullTypedefImpPtr)), name);
}

TDImpPtr NewClusterPartTD(std::vector<TDImpPtr> elts, char const* name) {
    // Checked before the elements are moved away. One null element makes the whole result null,
    // and this carries outwards through nested clusters; an empty list passes and gives a cluster
    // without elements.
    if (std::any_of(elts.begin(), elts.end(), [](TDImpPtr const& e) { return !e; }))
        return TDImpPtr();
    return NamedPartTD(
        TDImpPtr(new (std::nothrow) TDClusterImp(std::move(elts), gNullNameImpPtr, gNullTypedefImpPtr)), name);
}

TDImpPtr NewHiResStartTimeTD() {
    return NewClusterPartTD({NewPartTD(kFloat64PartCode, nullptr), NewPartTD(kFloat64PartCode, nullptr)}, "hi res t0");
}

TDImpPtr NewDigitalTableClusterTD(char const* transitionsName) {
    return NewClusterPartTD(
        {NewArrayPartTD(NewPartTD(kUInt32Code, nullptr), {kVariableDim}, transitionsName),
         NewArrayPartTD(NewPartTD(kUInt8Code, nullptr), {kVariableDim, kVariableDim}, "data")},
        nullptr);
}

TDImpPtr NewWaveformClusterTD(TDImpPtr const& t0, TDImpPtr const& y) {
    TDImpPtr const error = NewClusterPartTD(
        {NewPartTD(kBooleanCode, "status"), NewPartTD(kInt32Code, "code"), NewPartTD(kStringCode, "source")}, "error");
    // The order must match the element constants of the header: t0 at 0, y at 2, "attributes" at
    // 4. The given t0 and y keep the names they came with, and a null "error" makes this cluster
    // null too.
    return NewClusterPartTD(
        {t0, NewPartTD(kFloat64PartCode, "dt"), y, error, NewNamedPartTD<TDZBVariantImp>("attributes")}, nullptr);
}

}  // namespace measure
