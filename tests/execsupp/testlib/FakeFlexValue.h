// The fake library's values: an id, a size, one double and named double
// attributes; reference counted, counted while alive.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "FakeCom.h"
#include "support/FlexDataNotImplemented.h"

extern std::atomic<int32_t> gFakeSWLiveObjects;

class FakeFlexValue final : public FakeRefCounted<FlexDataNotImplemented> {
public:
    FakeFlexValue(int64_t id, int32_t size) : m_id(id), m_size(size) { ++gFakeSWLiveObjects; }
    ~FakeFlexValue() override { --gFakeSWLiveObjects; }

    HRESULT QueryInterface(GUID const&, void** out) override {
        *out = nullptr;
        return E_FAIL;
    }
    HRESULT SetI64(int64_t value) override {
        m_id = value;
        return S_OK;
    }
    HRESULT GetI64(int64_t* value) const override {
        *value = m_id;
        return S_OK;
    }
    HRESULT SetF64(double value) override {
        m_number = value;
        return S_OK;
    }
    HRESULT GetF64(double* value) const override {
        *value = m_number;
        return S_OK;
    }
    HRESULT SetFlexData(IFlexData const* src) override;
    HRESULT GetFlexData(IFlexData* dst) const override { return dst->SetI64(m_id); }
    FLEXTYPE GetTopType() const override { return static_cast<FLEXTYPE>(0x2A); }

    int64_t Id() const { return m_id; }
    int32_t Size() const { return m_size; }
    void SetAttributeF64(char const* name, double value);
    double AttributeF64(char const* name) const;

private:
    int64_t m_id;
    int32_t m_size;
    double m_number = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, double> m_attributes;
};
