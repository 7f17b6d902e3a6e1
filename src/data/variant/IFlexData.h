// The in-house flexible-data interface: a value read and written without the
// engine's type descriptors, through reference counting, transactions,
// typed scalar slots, strings, nested flexible data and the VI flex-data
// byte form. The virtual functions keep their fixed order (the destructor
// last); the variant implements it.
#pragma once

#include <cstdint>

#include "data/variant/QLBuffer.h"

class IFlexDataItr;
class IQLWStr;
class ISequentialStream;
struct Path_t;

// A type number of the VI flex-data form (0 for none), and an attribute key.
enum FLEXTYPE : int32_t {};
enum FLEXATTR : int32_t {};

// The interface's status codes beside S_OK, E_FAIL and E_NOTIMPL.
inline constexpr HRESULT S_FALSE = 1;
// A typed slot that does not apply to the held type.
inline constexpr HRESULT kFlexTypeMismatch = 8383;

class IFlexData {
public:
    virtual HRESULT QueryInterface(GUID const& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT BeginTransaction(int32_t flags) = 0;
    virtual HRESULT EndTransaction() = 0;

    virtual HRESULT SetBool(int32_t value) = 0;
    virtual HRESULT GetBool(int32_t* value) const = 0;
    virtual HRESULT SetI32(int32_t value) = 0;
    virtual HRESULT GetI32(int32_t* value) const = 0;
    virtual HRESULT SetUI32(uint32_t value) = 0;
    virtual HRESULT GetUI32(uint32_t* value) const = 0;
    virtual HRESULT SetI64(int64_t value) = 0;
    virtual HRESULT GetI64(int64_t* value) const = 0;
    virtual HRESULT SetUI64(uint64_t value) = 0;
    virtual HRESULT GetUI64(uint64_t* value) const = 0;
    virtual HRESULT SetF64(double value) = 0;
    virtual HRESULT GetF64(double* value) const = 0;
    virtual HRESULT SetC32(float re, float im) = 0;
    virtual HRESULT GetC32(float* re, float* im) const = 0;
    virtual HRESULT SetC64(double re, double im) = 0;
    virtual HRESULT GetC64(double* re, double* im) const = 0;

    virtual HRESULT SetQLStr(IQLStr const* text) = 0;
    virtual HRESULT GetQLStr(IQLStr* text) const = 0;
    virtual HRESULT SetQLWStr(IQLWStr const* text) = 0;
    virtual HRESULT GetQLWStr(IQLWStr* text) const = 0;
    virtual HRESULT SetQLBlob(IQLBlob const* bytes) = 0;
    virtual HRESULT GetQLBlob(IQLBlob* bytes) const = 0;

    virtual HRESULT SetFlexData(IFlexData const* src) = 0;
    virtual HRESULT GetFlexData(IFlexData* dst) const = 0;
    virtual HRESULT SetFlexDataStr(IQLBlob const* blob) = 0;
    virtual HRESULT GetFlexDataStr(IQLBlob* blob) const = 0;

    virtual HRESULT Read(ISequentialStream* stream) = 0;
    virtual HRESULT Write(ISequentialStream* stream) const = 0;
    virtual HRESULT SetTopType(FLEXTYPE type) = 0;
    virtual FLEXTYPE GetTopType() const = 0;
    virtual HRESULT SetType(IFlexData* like) = 0;
    virtual HRESULT SetScalarArray(FLEXTYPE type, int32_t nDims, int32_t const* dims, int32_t eltSize,
                                   void const* elts, int32_t flags, int32_t count) = 0;
    virtual HRESULT GetScalarArray(FLEXTYPE type, int32_t eltSize, void* elts, int32_t flags, int32_t count) = 0;
    virtual HRESULT SetArrayShape(IFlexData* elt, int32_t nDims, int32_t* dims) = 0;
    virtual int32_t GetNumDims() const = 0;
    virtual int32_t GetTotalEltCount() const = 0;
    virtual int32_t GetDimSize(int32_t dim) const = 0;
    virtual HRESULT SetCluster(int32_t index, IFlexData* elt) = 0;
    virtual HRESULT GetFlexDataItr(IFlexDataItr** out) = 0;

    virtual HRESULT SetAttribute(IQLStr const* name, IFlexData* value) = 0;
    virtual HRESULT HasAttribute(IQLStr const* name) const = 0;
    virtual HRESULT DeleteAttribute(IQLStr const* name) = 0;
    virtual HRESULT DeleteAttributes() = 0;
    virtual HRESULT GetAttribute(FLEXATTR key, IFlexData** out) = 0;
    virtual HRESULT GetAttribute(IQLStr const* name, IFlexData** out) = 0;
    virtual HRESULT GetAttributeItr(IFlexDataItr** out) = 0;

    virtual HRESULT GetPath(Path_t*** out) const = 0;
    virtual HRESULT GetBool(unsigned char* value) const = 0;
    virtual HRESULT Reserved1(void* p, int32_t n) = 0;
    virtual HRESULT Reserved2(void* p, int32_t n) = 0;
    virtual HRESULT Reserved3(void* p, int32_t n) = 0;
    virtual HRESULT Reserved4(void* p, int32_t n) = 0;

    virtual ~IFlexData() = default;
};
