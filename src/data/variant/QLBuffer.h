// The buffer interfaces of the in-house support library in the IUnknown
// convention: text (IQLStr) and bytes (IQLBlob) handed between the engine
// and that library. The objects are not reference counted: their owner
// deletes them.
#pragma once

#include <cstdint>

struct GUID;

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

template <typename T>
class IQLBuffer {
public:
    virtual HRESULT QueryInterface(GUID const& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual T const* GetReadPtr() const = 0;
    virtual int32_t GetSize() const = 0;
    virtual T* GetWritePtr() = 0;
    virtual HRESULT SetSize(int32_t size, bool shrink) = 0;
    virtual ~IQLBuffer() = default;
};

class IQLStr : public IQLBuffer<char> {};
class IQLBlob : public IQLBuffer<unsigned char> {};
