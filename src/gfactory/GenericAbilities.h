// The three generic abilities: the state of a plug-in node (no parameters),
// the mutation of an object and the mutation map. None has a kinds array.
#pragma once

#include "gfactory/EfficientGAbility.h"

class StateAbility : public ZIdevGAbility {
public:
    StateAbility() : ZIdevGAbility(m_name, 1, GAbility::kState, m_templateName, 33453, 3) {}
    void GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                      EGAParamKindEnum const*& kinds, TDR*& types) const override;

    static constexpr char const* m_name = "State";
    static constexpr char const* m_templateName = "XTD.ctl";
};

class XMutateObjectAbility : public EfficientGAbility {
public:
    XMutateObjectAbility() : EfficientGAbility(m_name, 0, GAbility::kXMutateObject, nullptr, -1, -1) {}
    void GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                      EGAParamKindEnum const*& kinds, TDR*& types) const override;

    static constexpr char const* m_name = "XMutateObjectAbility";
    static char const* m_paramNames[5];
    static EGADirectionEnum const m_paramDirections[5];
    // Built-in type-table entries of the parameters' types.
    static int32_t const m_paramTypes[5];
};

class XMutationMapAbility : public EfficientGAbility {
public:
    XMutationMapAbility() : EfficientGAbility(m_name, 0, GAbility::kXMutationMap, nullptr, -1, -1) {}
    void GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                      EGAParamKindEnum const*& kinds, TDR*& types) const override;

    static constexpr char const* m_name = "XMutationMapAbility";
    static char const* m_paramNames[2];
    static EGADirectionEnum const m_paramDirections[2];
};
