#include "FakeFlexValue.h"

std::atomic<int32_t> gFakeSWLiveObjects{0};

HRESULT FakeFlexValue::SetFlexData(IFlexData const* src) {
    if (src == this)
        return S_OK;
    auto const* fake = dynamic_cast<FakeFlexValue const*>(src);
    if (!fake)
        return src ? src->GetI64(&m_id) : E_FAIL;
    std::map<std::string, double> attributes;
    {
        std::lock_guard<std::mutex> lock(fake->m_mutex);
        attributes = fake->m_attributes;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_id = fake->m_id;
    m_size = fake->m_size;
    m_number = fake->m_number;
    m_attributes = std::move(attributes);
    return S_OK;
}

void FakeFlexValue::SetAttributeF64(char const* name, double value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_attributes[name] = value;
}

double FakeFlexValue::AttributeF64(char const* name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto const found = m_attributes.find(name);
    return found == m_attributes.end() ? -1.0 : found->second;
}
