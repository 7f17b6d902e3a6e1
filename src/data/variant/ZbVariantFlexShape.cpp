// The shape, type and attribute slots of the flexible-data interface. The
// variant answers type and shape queries from its contents; setters,
// streams, iterators and attributes are not served here (the variant's own
// attribute operations are) and answer with fixed statuses.
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"

namespace {

// Both bounds are included: the row 0x20 to 0x21 gives these two codes the same tag, while the
// other rows cover a single code.
struct CodeToFlexType {
    uint8_t first;
    uint8_t last;
    uint16_t flexType;
};

// Enumerations, time stamps and the unlisted codes give 0; so does a 16-bit
// Boolean beside the 8-bit one, unlike the writer's tag for its values.
constexpr CodeToFlexType kTopTypes[] = {
    {0x01, 0x01, viflex::kInt8Tag},       {0x02, 0x02, viflex::kInt16Tag},
    {0x03, 0x03, viflex::kInt32Tag},      {0x04, 0x04, viflex::kInt64Tag},
    {0x05, 0x05, viflex::kUInt8Tag},      {0x06, 0x06, viflex::kUInt16Tag},
    {0x07, 0x07, viflex::kUInt32Tag},     {0x08, 0x08, viflex::kUInt64Tag},
    {0x09, 0x09, viflex::kFloat32Tag},    {0x0A, 0x0A, viflex::kFloat64Tag},
    {0x0B, 0x0B, viflex::kExtTag},        {0x0C, 0x0C, viflex::kComplex64Tag},
    {0x0D, 0x0D, viflex::kComplex128Tag}, {0x0E, 0x0E, viflex::kComplexExtTag},
    {0x19, 0x19, viflex::kFloat32Tag},    {0x1A, 0x1A, viflex::kFloat64Tag},
    {0x1B, 0x1B, viflex::kExtTag},        {0x1C, 0x1C, viflex::kComplex64Tag},
    {0x1D, 0x1D, viflex::kComplex128Tag}, {0x1E, 0x1E, viflex::kComplexExtTag},
    {0x20, 0x21, viflex::kBoolTag},       {0x30, 0x30, viflex::kStringTag},
    {0x3F, 0x3F, viflex::kStringTag},     {0x32, 0x32, viflex::kPathTag},
    {0x40, 0x40, viflex::kArrayTag},      {0x4F, 0x4F, viflex::kArrayTag},
    {0x50, 0x50, viflex::kClusterTag},    {0x53, 0x53, viflex::kVariantTag},
};

// The ranges do not overlap, so the order of the rows does not matter. Several codes may share a
// tag: 0x0A and 0x1A both give kFloat64Tag. A code outside every row falls through to the zero
// value.
FLEXTYPE FlexTypeFromTypeCode(int32_t code) {
    for (CodeToFlexType const& row : kTopTypes)
        if (code >= row.first && code <= row.last)
            return static_cast<FLEXTYPE>(row.flexType);
    return FLEXTYPE{};
}

// The attribute queries answer with nothing.
template <typename T>
HRESULT NoAttribute(T** out) {
    // The output is cleared before the failure is returned, so a caller that ignores the status
    // finds null rather than a stale pointer.
    if (out)
        *out = nullptr;
    return E_FAIL;
}

}  // namespace

// S_FALSE counts as success for the SUCCEEDED macro, so a caller has to compare with S_OK to
// notice that the stream was not read.
HRESULT ZbVariant::Read(ISequentialStream*) {
    return S_FALSE;
}

HRESULT ZbVariant::Write(ISequentialStream*) const {
    return S_FALSE;
}

HRESULT ZbVariant::SetTopType(FLEXTYPE) {
    return S_FALSE;
}

FLEXTYPE ZbVariant::GetTopType() const {
    return FlexTypeFromTypeCode(m_type.GetTypeCode());
}

HRESULT ZbVariant::SetType(IFlexData*) {
    return S_FALSE;
}

HRESULT ZbVariant::SetScalarArray(FLEXTYPE, int32_t, int32_t const*, int32_t, void const*, int32_t, int32_t) {
    return S_FALSE;
}

HRESULT ZbVariant::GetScalarArray(FLEXTYPE, int32_t, void*, int32_t, int32_t) {
    return S_FALSE;
}

HRESULT ZbVariant::SetArrayShape(IFlexData*, int32_t, int32_t*) {
    return S_FALSE;
}

// The count comes from the type alone, so an array without data still has its dimensions.
int32_t ZbVariant::GetNumDims() const {
    return m_type.IsArray() ? TDRArrayBase(m_type.GetTDImpPtr(), 1).GetNumDims() : 0;
}

int32_t ZbVariant::GetTotalEltCount() const {
    if (!m_type.IsArray() || !m_data)
        return 0;
    // An array datum is a handle whose block begins with one int32_t size per dimension.
    // NArrayElts works from these: for a 3 by 4 array it gets 2 and a pointer to 3, 4. A null
    // handle or null block is an empty array.
    auto const array = zb::LoadNative<UHandle>(m_data);
    if (!array || !*array)
        return 0;
    return NArrayElts(GetNumDims(), reinterpret_cast<int32_t const*>(*array));
}

int32_t ZbVariant::GetDimSize(int32_t dim) const {
    // -1 marks a dimension that the type does not have, 0 an array without a block. In a 3 by 4
    // array, dim 1 reads the int32_t at byte offset 4, which is 4, and dim 2 gives -1.
    if (!m_type.IsArray() || dim < 0 || dim >= GetNumDims())
        return -1;
    auto const array = m_data ? zb::LoadNative<UHandle>(m_data) : nullptr;
    if (!array || !*array)
        return 0;
    return zb::LoadNative<int32_t>(*array + 4 * dim);
}

HRESULT ZbVariant::SetCluster(int32_t, IFlexData*) {
    return S_FALSE;
}

HRESULT ZbVariant::GetFlexDataItr(IFlexDataItr**) {
    return S_FALSE;
}

HRESULT ZbVariant::SetAttribute(IQLStr const*, IFlexData*) {
    return E_FAIL;
}

HRESULT ZbVariant::HasAttribute(IQLStr const*) const {
    return S_FALSE;
}

HRESULT ZbVariant::DeleteAttribute(IQLStr const*) {
    return S_OK;
}

HRESULT ZbVariant::DeleteAttributes() {
    return S_OK;
}

HRESULT ZbVariant::GetAttribute(FLEXATTR, IFlexData** out) {
    return NoAttribute(out);
}

HRESULT ZbVariant::GetAttribute(IQLStr const*, IFlexData** out) {
    return NoAttribute(out);
}

HRESULT ZbVariant::GetAttributeItr(IFlexDataItr** out) {
    return NoAttribute(out);
}
