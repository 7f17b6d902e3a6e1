// Snapshots handed out by items: a list of children and the names of
// properties. Each holds its own references and copies.
#pragma once

#include <vector>

#include "platform/VRQText.h"
#include "project/document/ProjectInterfaces.h"

class CProjectDataItem;

class CProjectDataItemList : public IzbProjectDataItemList {
public:
    CProjectDataItemList(IUnknown* owner, std::vector<CProjectDataItem*> const& items);
    virtual ~CProjectDataItemList();

    HRESULT QueryInterface(IID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetSize(int32_t* out) override;
    HRESULT GetNode(int32_t index, IzbProjectDataItem** out) override;

private:
    uint32_t m_refs = 0;
    IUnknown* m_owner;
    std::vector<CProjectDataItem*> m_items;
};

class XEnumTag : public IzbEnumPropertyTag {
public:
    explicit XEnumTag(std::vector<ql::vrq::WideString> names, uint32_t position = 0)
        : m_names(std::move(names)), m_position(position) {}
    virtual ~XEnumTag() = default;

    HRESULT QueryInterface(IID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    HRESULT GetCount(uint32_t* out) override;
    // S_FALSE when fewer than count names were left.
    HRESULT Next(uint32_t count, char16_t** names, uint32_t* fetched) override;
    // Skipping to the end or beyond fails and leaves the position.
    HRESULT Skip(uint32_t count) override;
    HRESULT Reset() override;
    HRESULT Clone(IzbEnumPropertyTag** out) override;

private:
    uint32_t m_refs = 0;
    std::vector<ql::vrq::WideString> m_names;
    uint32_t m_position;
};
