/*
 * Builds and releases the common part of a variable reference, which owns its copy of the text,
 * and moves the reference's identity off a context that is going away.
 */
#include "variable/VariableLinkRef.h"

#include "data/core/StringCopy.h"
#include "linker/linkobj/LinkObj.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"

namespace VariableLinkRef {

VariableLinkRefImpl::VariableLinkRefImpl(LinkIdentity const& refee, LinkObj* refer, ql::vrq::NarrowString firstText,
                                         _TDGUID const& itemGuid, LStrHandle const& variableText,
                                         ql::vrq::NarrowString secondText, VariableStateInfo const& state)
    : VIToContainerItemLinkRefShim(refee, refer, std::move(firstText), std::move(secondText), itemGuid),
      m_state(state) {
    if (variableText)
        if (MgErr const err = CopyLStr(variableText, &m_variableText))
            throw ZBExcept(err, "", "variable/VariableLinkRef", 447);
}

VariableLinkRefImpl::~VariableLinkRefImpl() {
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&m_variableText));
}

int32_t VariableLinkRefImpl::ContextBeingDestroyed(ZBContext const* context) {
    LinkObj const* const refer = Refer();
    // Without a referring object there is no context to move to, so the identity stays as it is.
    if (!refer || context != Identity().GetContext())
        return 0;
    // The copy keeps names, path and archive state and changes the context alone.
    LinkIdentity const moved(Identity(), refer->Identity().GetContext());
    UpdateNameCore(moved, 1);
    return 1;
}

}  // namespace VariableLinkRef
