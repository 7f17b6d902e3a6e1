#include "gfactory/GAbility.h"

#include <cstdarg>
#include <vector>

#include "gfactory/GenericAbilities.h"

GAbility::GAbility(GAEnum kind) {
    Reset(AbilityFactory(kind));
}

GAbility& GAbility::operator=(GAbility const& other) {
    Share(other);
    return *this;
}

ImplGPrototype* GAbility::GetRep() const {
    return m_rep;
}

void GAbility::CloneRepIfNeeded() {
    CopyOnWrite([this](GAEnum kind) { return AbilityFactory(kind); });
}

int32_t GAbility::GetFlags() const {
    return m_rep ? m_rep->GetFlags() : 0;
}

char const* GAbility::GetTemplateVIName() const {
    return m_rep ? m_rep->GetTemplateVIName() : nullptr;
}

int32_t GAbility::ValidateParams(TDRFunction const& conPane) const {
    return m_rep ? m_rep->ValidateParamsAndGetErrors(nullptr, conPane, nullptr) : 0;
}

int32_t GAbility::ValidateParamsAndGetErrors(VirtualInstrument* vi, GIErrorInfo* errors) const {
    if (!m_rep)
        return 0;
    TDRFunction const conPane;
    return m_rep->ValidateParamsAndGetErrors(vi, conPane, errors);
}

CPParamInfoTDR const* GAbility::GetParams() const {
    return m_rep ? m_rep->GetParams() : nullptr;
}

void GAbility::SetStateType(TDR const& type) {
    CloneRepIfNeeded();
    if (m_rep)
        m_rep->SetStateType(type);
}

void GAbility::SetDataType(TDR const& type) {
    CloneRepIfNeeded();
    if (m_rep)
        m_rep->SetDataType(type);
}

int32_t GAbility::ReplaceStateWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const {
    return m_rep ? m_rep->ReplaceStateWithTypedef(vi, typedefVI) : 1;
}

int32_t GAbility::ReplaceDataWithTypedef(VirtualInstrument* vi, VirtualInstrument* typedefVI) const {
    return m_rep ? m_rep->ReplaceDataWithTypedef(vi, typedefVI) : 1;
}

GAbility::GAEnum GAbility::GetKind() const {
    return m_rep ? m_rep->GetKind() : kNone;
}

CallParamList* GAbility::ConstructCallParamsInternal(int32_t n, unsigned char** args) const {
    if (!m_rep || (n != 0 && !args))
        return nullptr;
    return m_rep->ConstructCallParams(n, args);
}

CallParamList* GAbility::ConstructCallParams(int32_t n, ...) const {
    std::vector<unsigned char*> args(n > 0 ? static_cast<size_t>(n) : 0);
    va_list list;
    va_start(list, n);
    for (unsigned char*& arg : args)
        arg = va_arg(list, unsigned char*);
    va_end(list);
    return ConstructCallParamsInternal(n, args.empty() ? nullptr : args.data());
}

ImplGAbility* GAbility::AbilityFactory(GAEnum kind) const {
    switch (kind) {
    case kNone:
        return nullptr;
    case kXMutationMap:
        return new XMutationMapAbility;
    case kXMutateObject:
        return new XMutateObjectAbility;
    case kState:
        return new StateAbility;
    default:
        return ZIdevAbilityFactory(kind);
    }
}

GAbility* GAbility::NewAbilityArray(GAEnum first, GAEnum last) {
    int64_t const n = last >= first ? int64_t{last} - first + 1 : 0;
    GAbility* const array = new GAbility[static_cast<size_t>(n + 1)];
    for (int64_t i = 0; i < n; ++i)
        array[i] = GAbility(static_cast<GAEnum>(first + i));
    return array;
}

bool GAbility::IsStateKind(GAEnum kind) {
    return kind == kState || kind == 52 || kind == 53;
}
