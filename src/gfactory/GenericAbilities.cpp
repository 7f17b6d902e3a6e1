/*
 * Answers GetParamInfo for three abilities by handing out pointers to static name and direction
 * tables, plus a new array of types where there are parameters. Both mutation abilities go through
 * Describe, which takes the count from the length of the tables. XMutateObjectAbility then fills
 * the types from m_paramTypes by index.
 */
#include "gfactory/GenericAbilities.h"

#include "typedesc/builtin/TDTable.h"

namespace {

using Direction = EfficientGAbility::EGADirectionEnum;
using ParamKind = EfficientGAbility::EGAParamKindEnum;

// N ordinary parameters of the class's tables, with N types to fill.
template <size_t N>
void Describe(char const* (&paramNames)[N], Direction const (&paramDirections)[N], int32_t& count,
              char const**& names, Direction const*& directions, ParamKind const*& kinds, TDR*& types) {
    // N is deduced from both tables at once, so name and direction tables of different lengths do
    // not compile.
    count = static_cast<int32_t>(N);
    names = paramNames;
    directions = paramDirections;
    kinds = nullptr;
    // A new array on each call, which passes to the caller; names and directions stay the class's
    // static tables and must not be freed.
    types = new TDR[N];
}

}  // namespace

char const* XMutateObjectAbility::m_paramNames[5] = {"Diagram", "ObjRef", "Kind", "Information", "Replace?"};
EfficientGAbility::EGADirectionEnum const XMutateObjectAbility::m_paramDirections[5] = {kInput, kInput, kInput,
                                                                                       kInput, kOutput};
// "Diagram" and "Generic" object references, strings, a Boolean.
int32_t const XMutateObjectAbility::m_paramTypes[5] = {158, 117, 15, 15, 16};

char const* XMutationMapAbility::m_paramNames[2] = {"Map Directory", "Map"};
EfficientGAbility::EGADirectionEnum const XMutationMapAbility::m_paramDirections[2] = {kInput, kOutput};

void StateAbility::GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                                EGAParamKindEnum const*& kinds, TDR*& types) const {
    count = 0;
    names = nullptr;
    directions = nullptr;
    kinds = nullptr;
    types = nullptr;
}

void XMutateObjectAbility::GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                                        EGAParamKindEnum const*& kinds, TDR*& types) const {
    Describe(m_paramNames, m_paramDirections, count, names, directions, kinds, types);
    // Entry i of m_paramTypes belongs to name i: "Diagram" takes built-in type 158 and "Replace?"
    // takes 16, so the tables must be reordered together.
    for (int32_t i = 0; i < count; ++i)
        types[i] = GetBuiltInTD(m_paramTypes[i]);
}

void XMutationMapAbility::GetParamInfo(int32_t& count, char const**& names, EGADirectionEnum const*& directions,
                                       EGAParamKindEnum const*& kinds, TDR*& types) const {
    Describe(m_paramNames, m_paramDirections, count, names, directions, kinds, types);
}
