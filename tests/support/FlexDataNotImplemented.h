// Flexible data that answers E_NOTIMPL (0, or -1 for a dimension size) to
// every operation but reference counting, for the tests' own kinds of
// flexible data to build on.
#pragma once

#include "data/variant/IFlexData.h"

// A derived kind overrides just the operations its test needs and supplies the reference counting.
// Any other call then comes back as a failure instead of a plausible value. The output arguments
// are never written, so a caller must look at the result before using them.
class FlexDataNotImplemented : public IFlexData {
public:
    HRESULT BeginTransaction(int32_t) override { return E_NOTIMPL; }
    HRESULT EndTransaction() override { return E_NOTIMPL; }
    HRESULT SetBool(int32_t) override { return E_NOTIMPL; }
    // One of two GetBool overloads; the pointer type selects between this one and the unsigned
    // char form further down. A derived class that declares only one of them hides the other from
    // calls made through its own type, though not from calls through IFlexData.
    HRESULT GetBool(int32_t*) const override { return E_NOTIMPL; }
    HRESULT SetI32(int32_t) override { return E_NOTIMPL; }
    HRESULT GetI32(int32_t*) const override { return E_NOTIMPL; }
    HRESULT SetUI32(uint32_t) override { return E_NOTIMPL; }
    HRESULT GetUI32(uint32_t*) const override { return E_NOTIMPL; }
    HRESULT SetI64(int64_t) override { return E_NOTIMPL; }
    HRESULT GetI64(int64_t*) const override { return E_NOTIMPL; }
    HRESULT SetUI64(uint64_t) override { return E_NOTIMPL; }
    HRESULT GetUI64(uint64_t*) const override { return E_NOTIMPL; }
    HRESULT SetF64(double) override { return E_NOTIMPL; }
    HRESULT GetF64(double*) const override { return E_NOTIMPL; }
    HRESULT SetC32(float, float) override { return E_NOTIMPL; }
    HRESULT GetC32(float*, float*) const override { return E_NOTIMPL; }
    HRESULT SetC64(double, double) override { return E_NOTIMPL; }
    HRESULT GetC64(double*, double*) const override { return E_NOTIMPL; }
    HRESULT SetQLStr(IQLStr const*) override { return E_NOTIMPL; }
    HRESULT GetQLStr(IQLStr*) const override { return E_NOTIMPL; }
    HRESULT SetQLWStr(IQLWStr const*) override { return E_NOTIMPL; }
    HRESULT GetQLWStr(IQLWStr*) const override { return E_NOTIMPL; }
    HRESULT SetQLBlob(IQLBlob const*) override { return E_NOTIMPL; }
    HRESULT GetQLBlob(IQLBlob*) const override { return E_NOTIMPL; }
    HRESULT SetFlexData(IFlexData const*) override { return E_NOTIMPL; }
    HRESULT GetFlexData(IFlexData*) const override { return E_NOTIMPL; }
    HRESULT SetFlexDataStr(IQLBlob const*) override { return E_NOTIMPL; }
    HRESULT GetFlexDataStr(IQLBlob*) const override { return E_NOTIMPL; }
    HRESULT Read(ISequentialStream*) override { return E_NOTIMPL; }
    HRESULT Write(ISequentialStream*) const override { return E_NOTIMPL; }
    HRESULT SetTopType(FLEXTYPE) override { return E_NOTIMPL; }
    // There is no HRESULT here to carry a failure, so the answer is the zero value of the type.
    FLEXTYPE GetTopType() const override { return FLEXTYPE{}; }
    HRESULT SetType(IFlexData*) override { return E_NOTIMPL; }
    HRESULT SetScalarArray(FLEXTYPE, int32_t, int32_t const*, int32_t, void const*, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT GetScalarArray(FLEXTYPE, int32_t, void*, int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT SetArrayShape(IFlexData*, int32_t, int32_t*) override { return E_NOTIMPL; }
    // No dimensions and no elements, which keeps loops over either from running at all.
    int32_t GetNumDims() const override { return 0; }
    int32_t GetTotalEltCount() const override { return 0; }
    // With -1 a caller can tell a missing size from a dimension that is really empty, which would
    // give 0.
    int32_t GetDimSize(int32_t) const override { return -1; }
    HRESULT SetCluster(int32_t, IFlexData*) override { return E_NOTIMPL; }
    // The iterator pointer stays as the caller left it, so there is nothing to release after this
    // failure.
    HRESULT GetFlexDataItr(IFlexDataItr**) override { return E_NOTIMPL; }
    HRESULT SetAttribute(IQLStr const*, IFlexData*) override { return E_NOTIMPL; }
    // E_NOTIMPL is a failure code but not zero: SUCCEEDED gives false, while a bare truth test
    // would take it for a yes.
    HRESULT HasAttribute(IQLStr const*) const override { return E_NOTIMPL; }
    HRESULT DeleteAttribute(IQLStr const*) override { return E_NOTIMPL; }
    HRESULT DeleteAttributes() override { return E_NOTIMPL; }
    HRESULT GetAttribute(FLEXATTR, IFlexData**) override { return E_NOTIMPL; }
    // The overload by name; the hiding described for GetBool applies to this pair as well.
    HRESULT GetAttribute(IQLStr const*, IFlexData**) override { return E_NOTIMPL; }
    HRESULT GetAttributeItr(IFlexDataItr**) override { return E_NOTIMPL; }
    HRESULT GetPath(Path_t***) const override { return E_NOTIMPL; }
    HRESULT GetBool(unsigned char*) const override { return E_NOTIMPL; }
    HRESULT Reserved1(void*, int32_t) override { return E_NOTIMPL; }
    HRESULT Reserved2(void*, int32_t) override { return E_NOTIMPL; }
    HRESULT Reserved3(void*, int32_t) override { return E_NOTIMPL; }
    HRESULT Reserved4(void*, int32_t) override { return E_NOTIMPL; }
};
