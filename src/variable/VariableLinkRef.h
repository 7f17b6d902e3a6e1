// The common part of a VI's references to shared variables, as the link
// layer defines them: a container-item reference with the variable's text,
// a second GUID and its state. The kinds leave their type and the other
// operations of a reference open, so none is ever made here.
#pragma once

#include <cstdint>

#include "linker/refs/VIToContainerItemLinkRef.h"
#include "manager/report/LStr.h"
#include "variable/VariableSaveInfo.h"

namespace VariableLinkRef {

class VariableLinkRefImpl : public VIToContainerItemLinkRefShim {
public:
    ~VariableLinkRefImpl() override;

    bool ConsentsToPurgeRefee() const override { return true; }
    // A dying context of the refee's identity: the identity moves into the
    // refer's context (true); any other context changes nothing.
    int32_t ContextBeingDestroyed(ZBContext const* context) override;

    LStrHandle VariableText() const { return m_variableText; }
    VariableStateInfo const& State() const { return m_state; }
    _TDGUID const& SecondGuid() const { return m_secondGuid; }
    uint8_t Flag() const { return m_flag; }

protected:
    // A copy of the text when given (a failed copy raises ZBExcept with its
    // error) and of the state.
    VariableLinkRefImpl(LinkIdentity const& refee, LinkObj* refer, ql::vrq::NarrowString firstText,
                        _TDGUID const& itemGuid, LStrHandle const& variableText, ql::vrq::NarrowString secondText,
                        VariableStateInfo const& state);

private:
    LStrHandle m_variableText = nullptr;  // owned
    _TDGUID m_secondGuid;
    VariableStateInfo m_state;
    uint8_t m_flag = 0;
};

class VIToVariableLinkRef : public VariableLinkRefImpl {
protected:
    using VariableLinkRefImpl::VariableLinkRefImpl;
};

}  // namespace VariableLinkRef
