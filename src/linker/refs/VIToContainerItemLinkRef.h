// The base of a VI's references to items inside a container: the item is
// named by the refee's identity, two texts and a GUID. The concrete kinds
// derive from the shim and fill the operations.
#pragma once

#include <utility>

#include "linker/refs/VIToXLinkRef.h"
#include "platform/VRQText.h"
#include "typedesc/refnum/TDGUID.h"

class VIToContainerItemLinkRef : public VIToXLinkRef {
public:
    ql::vrq::NarrowString const& FirstItemText() const { return m_firstText; }
    ql::vrq::NarrowString const& SecondItemText() const { return m_secondText; }
    _TDGUID const& ItemGuid() const { return m_itemGuid; }

protected:
    // The refee starts null; the texts and the GUID are copied.
    VIToContainerItemLinkRef(LinkIdentity const& refee, LinkObj* refer, ql::vrq::NarrowString firstText,
                             ql::vrq::NarrowString secondText, _TDGUID const& itemGuid)
        : VIToXLinkRef(refee, refer),
          m_firstText(std::move(firstText)),
          m_secondText(std::move(secondText)),
          m_itemGuid(itemGuid) {}

    LinkObj* m_refee = nullptr;

private:
    ql::vrq::NarrowString m_firstText;
    ql::vrq::NarrowString m_secondText;
    _TDGUID m_itemGuid;
};

class VIToContainerItemLinkRefShim : public VIToContainerItemLinkRef {
protected:
    using VIToContainerItemLinkRef::VIToContainerItemLinkRef;
};
